// The texts the editor holds open, as it last sent them, and the two ways of counting a place in
// them: the protocol's (line and UTF-16 unit from 0) and the assembler's (line from 1, byte column).
// Lines end at LF, a CR before it being dropped, as the assembler reads its files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::lsp {

struct Position {
  int line = 0;
  int character = 0;  // UTF-16 units
};

struct Range {
  Position start, end;
};

struct Document {
  std::string uri;
  std::string path;  // the host path the URI names
  int version = 0;
  std::string text;
  std::vector<std::size_t> lineStarts;  // byte offset of each line
};

void SetText(Document& document, std::string text);

// Replaces the text between two places (both clamped to the text) with `replacement`.
void ReplaceRange(Document& document, const Range& range, std::string_view replacement);

int LineCount(const Document& document);
// The line without its line end; empty past the last line.
std::string_view LineText(const Document& document, int line);

// Between UTF-16 units and bytes within one line. A byte that does not start a valid UTF-8
// sequence counts as one unit, so a Latin-1 file still gets places that an editor can show.
int Utf16Column(std::string_view line, std::size_t byteColumn);
std::size_t ByteColumn(std::string_view line, int utf16Column);

// file: URIs and host paths. PathOfUri gives "" for a URI of another scheme.
std::string PathOfUri(std::string_view uri);
std::string UriOfPath(std::string_view path);

}  // namespace quarn::lsp
