// Completion: in the operation field the instructions and directives with their operand forms,
// and inside a macro definition the macro-time statements. The help topic of an item is read only
// when the editor asks to resolve it.
#include "language_server/server.h"
#include "language_server/source_fields.h"

namespace quarn::lsp {
namespace {

constexpr int kKeywordItem = 14;  // the protocol's CompletionItemKind.Keyword

// Whether the line stands between a "$MACRO" line and its "$END", as the assembler's line loop
// sees them: the first "$END" closes a definition, and definitions do not nest.
bool InsideDefinition(const Document& document, int line) {
  bool open = false;
  for (int at = 0; at < line && at < LineCount(document); ++at) {
    std::string_view text = LineText(document, at);
    LineFields fields = SplitFields(text);
    if (fields.comment) continue;
    std::string_view operation = TextOf(text, fields.operation);
    if (!open && operation == "$MACRO") open = true;
    else if (open && operation == "$END") open = false;
  }
  return open;
}

Json Item(std::string_view label, std::string_view detail, const Range& replaced) {
  return {{"label", label},
          {"kind", kKeywordItem},
          {"detail", detail},
          {"textEdit", {{"range", RangeJson(replaced)}, {"newText", label}}},
          {"data", {{"word", label}}}};
}

}  // namespace

Reply Completion(Server& server, const Json& params) {
  Reply refusal;
  RequestedPlace place;
  if (!ReadRequestedPlace(server, params, place, refusal)) return refusal;
  std::string_view line = place.line;
  std::size_t column = place.column;
  int row = place.position.line;
  Json items = Json::array();
  // What is typed so far of the word is replaced, "$" included, which editors do not count as
  // part of a word.
  Span typed = NameAt(line, column);
  if (typed.empty()) typed = {column, column};
  Range replaced{{row, Utf16Column(line, typed.start)}, {row, place.position.character}};
  if (FieldAt(line, column) == Field::kOperation) {
    for (const LanguageWord& word : server.words) items.push_back(Item(word.name, FormLine(word), replaced));
    if (InsideDefinition(*place.document, row))
      for (std::string_view keyword : kMacroKeywords)
        items.push_back(Item(keyword, "macro-time statement", replaced));
  }
  return Result(Json{{"isIncomplete", false}, {"items", items}});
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
