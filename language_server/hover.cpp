// Hover: what the word under the cursor is. An instruction or directive in the operation field
// shows its help topic and, for an instruction, the instruction set's facts.
#include "language_server/server.h"
#include "language_server/source_fields.h"

namespace quarn::lsp {

Reply Hover(Server& server, const Json& params) {
  Reply refusal;
  RequestedPlace place;
  if (!ReadRequestedPlace(server, params, place, refusal)) return refusal;
  std::string_view line = place.line;
  Span name = NameAt(line, place.column);
  if (name.empty() || FieldAt(line, name.start) != Field::kOperation) return Result(Json());
  const LanguageWord* word = FindLanguageWord(server.words, TextOf(line, name));
  if (word == nullptr) return Result(Json());
  int row = place.position.line;
  Range range{{row, Utf16Column(line, name.start)}, {row, Utf16Column(line, name.end)}};
  std::string kind = word->isDirective ? "directive" : "instruction";
  return Result({{"contents", MarkupContent(server, word->name + " (" + kind + ")",
                                             DescribeWord(server.helpFile, *word))},
                 {"range", RangeJson(range)}});
}

}  // namespace quarn::lsp
