// Hover: what the word under the cursor is. In the operation field a macro of the module (which
// hides an instruction of its name) shows its prototype, an instruction or directive its help topic
// and, for an instruction, the instruction set's facts; elsewhere a symbol shows its value, section
// and the place of its definition.
#include "language_server/server.h"
#include "language_server/source_fields.h"
#include "language_server/symbol_text.h"

namespace quarn::lsp {
namespace {

// "line 8", and the file's name when it is not the document's own.
std::string PlaceText(const Analysis& analysis, const FactPlace& place, bool otherDocument = false) {
  std::string text = "line " + std::to_string(place.line);
  if (place.file != 0 || otherDocument)
    text += " of " + analysis.facts.files[static_cast<std::size_t>(place.file)];
  return text;
}

Reply HoverResult(const Json& contents, int row, std::string_view line, Span span) {
  Range range{{row, Utf16Column(line, span.start)}, {row, Utf16Column(line, span.end)}};
  return Result({{"contents", contents}, {"range", RangeJson(range)}});
}

}  // namespace

Reply Hover(Server& server, const Json& params) {
  Reply refusal;
  RequestedPlace place;
  if (!ReadRequestedPlace(server, params, place, refusal)) return refusal;
  std::string_view line = place.line;
  int row = place.position.line;
  Span span = NameAt(line, place.column);
  if (span.empty()) return Result(Json());
  std::string_view name = TextOf(line, span);
  PlaceInRun run = AnalysedPlace(server, place);
  if (FieldAt(line, span.start) == Field::kOperation) {
    if (const FactMacro* macro = run.module != nullptr ? FindMacro(*run.module, name) : nullptr)
      return HoverResult(MarkupContent(server, std::string(name) + " (macro, " +
                                                   PlaceText(*run.analysis, macro->place) + ")",
                                       macro->prototype),
                         row, line, span);
    const LanguageWord* word = FindLanguageWord(server.words, name);
    if (word == nullptr) return Result(Json());
    std::string kind = word->isDirective ? "directive" : "instruction";
    return HoverResult(MarkupContent(server, word->name + " (" + kind + ")",
                                     DescribeWord(server.helpFile, *word)),
                       row, line, span);
  }
  int symbol = run.module != nullptr ? SymbolIndex(*run.module, name) : -1;
  if (symbol < 0) return Result(Json());
  const Symbol& found = run.module->symbols[static_cast<std::size_t>(symbol)];
  std::string text = DescribeSymbol(*run.module, found);
  // An imported name is defined where an open document exports it; its REF only declares it.
  SymbolInRun defining{run.analysis, run.module, symbol};
  if (found.kind == SymbolKind::External)
    for (const SymbolInRun& linked : LinkedSymbols(server, defining, name))
      if (linked.module->symbols[static_cast<std::size_t>(linked.symbol)].kind == SymbolKind::Defined)
        defining = linked;
  if (const FactReference* definition = Definition(*defining.module, defining.symbol)) {
    bool declared = defining.module->symbols[static_cast<std::size_t>(defining.symbol)].kind ==
                    SymbolKind::External;
    text += (declared ? "\ndeclared at " : "\ndefined at ") +
            PlaceText(*defining.analysis, definition->place, defining.analysis != run.analysis);
  }
  return HoverResult(MarkupContent(server, "", text), row, line, span);
}

}  // namespace quarn::lsp
