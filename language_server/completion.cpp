// Completion: in the operation field the instructions and directives with their operand forms, the
// module's macros with their prototypes, and inside a macro definition the macro-time statements;
// in the operand field the module's symbols with their values. The help topic of an item is read
// only when the editor asks to resolve it.
#include "language_server/server.h"
#include "language_server/source_fields.h"
#include "language_server/symbol_text.h"

namespace quarn::lsp {
namespace {

// The protocol's CompletionItemKind.
constexpr int kFunctionItem = 3, kFieldItem = 5, kVariableItem = 6, kKeywordItem = 14,
              kConstantItem = 21;

// Whether the line stands between a "$MACRO" line and its "$END", as the assembler's line loop
// sees them: the first "$END" closes a definition, and definitions do not nest.
bool InsideDefinition(const Document& document, int line) {
  bool open = false;
  for (int at = 0; at < line && at < LineCount(document); ++at) {
    std::string_view text = LineText(document, at);
    LineFields fields = SplitFields(text);
    if (fields.comment) continue;
    std::string_view operation = TextOf(text, fields.operation);
    if (!open && operation == "$MACRO") {
      open = true;
    } else if (open && operation == "$END") {
      open = false;
    }
  }
  return open;
}

Json Item(std::string_view label, int kind, std::string_view detail, const Range& replaced) {
  return {{"label", label},
          {"kind", kind},
          {"detail", detail},
          {"textEdit", {{"range", RangeJson(replaced)}, {"newText", label}}}};
}

int ItemKind(const ModuleFacts& module, const Symbol& symbol) {
  switch (SymbolKindOf(module, symbol)) {
    case kFieldSymbol: return kFieldItem;
    case kVariableSymbol: return kVariableItem;
    default: return kConstantItem;
  }
}

}  // namespace

Reply Completion(Server& server, const Json& params) {
  Reply refusal;
  RequestedPlace place;
  if (!ReadRequestedPlace(server, params, place, refusal)) return refusal;
  std::string_view line = place.line;
  int row = place.position.line;
  Json items = Json::array();
  // What is typed so far of the word is replaced, "$" included, which editors do not count as
  // part of a word.
  Span typed = NameAt(line, place.column);
  if (typed.empty()) typed = {place.column, place.column};
  Range replaced{{row, Utf16Column(line, typed.start)}, {row, place.position.character}};
  Field field = FieldAt(line, place.column);
  if (field != Field::kOperation && field != Field::kOperand)
    return Result({{"isIncomplete", false}, {"items", items}});
  PlaceInRun run = AnalysedPlace(server, place);
  if (field == Field::kOperation) {
    for (const LanguageWord& word : server.words) {
      Json item = Item(word.name, kKeywordItem, FormLine(word), replaced);
      item["data"] = {{"word", word.name}};
      items.push_back(std::move(item));
    }
    if (run.module != nullptr)
      for (const FactMacro& macro : run.module->macros)
        items.push_back(Item(TrimmedName(macro.name), kFunctionItem, macro.prototype, replaced));
    if (InsideDefinition(*place.document, row))
      for (std::string_view keyword : kMacroKeywords)
        items.push_back(Item(keyword, kKeywordItem, "macro-time statement", replaced));
  } else if (run.module != nullptr) {
    for (const Symbol& symbol : run.module->symbols)
      if (symbol.kind != SymbolKind::Undefined)
        items.push_back(Item(TrimmedName(symbol.name), ItemKind(*run.module, symbol),
                             ValueText(*run.module, symbol), replaced));
  }
  return Result({{"isIncomplete", false}, {"items", items}});
}

Reply ResolveCompletion(Server& server, const Json& params) {
  if (!params.is_object()) return BadParams("completionItem/resolve wants a completion item");
  Json item = params;
  std::string name;
  const Json* data = Member(params, "data");
  const LanguageWord* word =
      data != nullptr && ReadString(*data, "word", name) ? FindLanguageWord(server.words, name) : nullptr;
  if (word != nullptr) {
    std::string topic = HelpTopicText(server.helpFile, *word);
    if (!topic.empty()) item["documentation"] = MarkupContent(server, "", topic);
  }
  return Result(item);
}

}  // namespace quarn::lsp
