// The fields of a source line as the assembler's scanner splits them (label in column 1, then the
// operation, the operands and the comment, each ended by blanks), and the words in them, for the
// editor's questions about a place in the text.
#pragma once

#include <cstddef>
#include <string_view>

namespace quarn::lsp {

enum class Field { kLabel, kOperation, kOperand, kComment };

struct Span {
  std::size_t start = 0, end = 0;  // byte columns from 0, end excluded
  bool empty() const { return start == end; }
};

struct LineFields {
  Span label, operation, operand;
  bool comment = false;  // "*" in column 1: the whole line
};

LineFields SplitFields(std::string_view line);

// The field that holds a byte column: a column in the blanks after a field belongs to the next.
Field FieldAt(std::string_view line, std::size_t column);

// The name (a letter, "$" counting as one, then letters and digits) that holds the byte column or
// ends just before it; empty when there is none.
Span NameAt(std::string_view line, std::size_t column);

// The first place in the line where `name` stands as a whole name; empty when it does not.
Span FindName(std::string_view line, std::string_view name);

inline std::string_view TextOf(std::string_view line, Span span) {
  return line.substr(span.start, span.end - span.start);
}

}  // namespace quarn::lsp
