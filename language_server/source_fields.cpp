#include "language_server/source_fields.h"

namespace quarn::lsp {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// The scanner's letters: upper case, "$" and ";".
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || c == '$' || c == ';'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameCharacter(char c) { return IsLetter(c) || IsDigit(c); }

std::size_t SkipBlanks(std::string_view line, std::size_t at) {
  while (at < line.size() && IsBlank(line[at])) ++at;
  return at;
}

// A field runs to the first blank; in the operands not to one inside quotes.
std::size_t FieldEnd(std::string_view line, std::size_t at, bool quotes) {
  bool quoted = false;
  for (; at < line.size(); ++at) {
    if (quotes && line[at] == '\'') quoted = !quoted;
    if (!quoted && IsBlank(line[at])) break;
  }
  return at;
}

}  // namespace

LineFields SplitFields(std::string_view line) {
  LineFields fields;
  if (!line.empty() && line[0] == '*') {
    fields.comment = true;
    return fields;
  }
  std::size_t at = FieldEnd(line, 0, false);
  fields.label = {0, at};
  at = SkipBlanks(line, at);
  fields.operation = {at, FieldEnd(line, at, false)};
  at = SkipBlanks(line, fields.operation.end);
  fields.operand = {at, FieldEnd(line, at, true)};
  return fields;
}

Field FieldAt(std::string_view line, std::size_t column) {
  LineFields fields = SplitFields(line);
  if (fields.comment) return Field::kComment;
  // Column 0 of a line without a label is where one would be typed.
  if (column <= fields.label.end) return Field::kLabel;
  if (column <= fields.operation.end) return Field::kOperation;
  if (column <= fields.operand.end) return Field::kOperand;
  return Field::kComment;
}

Span NameAt(std::string_view line, std::size_t column) {
  if (column > line.size()) return {};
  std::size_t start = column;
  while (start > 0 && IsNameCharacter(line[start - 1])) --start;
  // A name starts with a letter: digits before it belong to a number.
  while (start < column && !IsLetter(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && IsNameCharacter(line[end])) ++end;
  if (end < column || start == end || !IsLetter(line[start])) return {};
  if (start > 0 && IsDigit(line[start - 1])) return {};
  return {start, end};
}

Span FindName(std::string_view line, std::string_view name) {
  if (name.empty()) return {};
  for (std::size_t at = line.find(name); at != std::string_view::npos;
       at = line.find(name, at + 1)) {
    std::size_t end = at + name.size();
    bool startsName = at == 0 || !IsNameCharacter(line[at - 1]);
    bool endsName = end == line.size() || !IsNameCharacter(line[end]);
    if (startsName && endsName) return {at, end};
  }
  return {};
}

}  // namespace quarn::lsp
