/*
 * Keeps a document's text together with the offsets where its lines start, and converts between
 * editor places and byte offsets. SetText rebuilds the offsets from the whole text, and
 * ReplaceRange ends in it, because the line lookups trust lineStarts to match the text. Editor
 * columns count UTF-16 units, so they are converted by walking the line's UTF-8.
 */
#include "language_server/documents.h"

#include <algorithm>

#include "platform/number_text.h"

namespace quarn::lsp {
namespace {

std::string_view WithoutCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The length of the UTF-8 sequence that starts at `at`, and whether it is one; 1 for a stray byte.
std::size_t SequenceLength(std::string_view text, std::size_t at, bool& astral) {
  auto byte = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  // Bytes outside these three ranges cannot lead a multibyte sequence and keep length 1.
  if (byte >= 0xC2 && byte < 0xE0) {
    length = 2;
  } else if (byte >= 0xE0 && byte < 0xF0) {
    length = 3;
  } else if (byte >= 0xF0 && byte < 0xF5) {
    length = 4;
  }
  if (at + length > text.size()) length = 1;
  // A wrong continuation byte resets the length to 1, which also ends this loop; callers thus
  // advance by at least one byte even through malformed text.
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) length = 1;
  astral = length == 4;
  return length;
}

// Places off the text are clamped: a negative line gives 0, a line past the last gives the text's
// end, and a column too large gives the line's end, before its line break.
std::size_t OffsetOf(const Document& document, const Position& place) {
  if (place.line < 0) return 0;
  if (place.line >= LineCount(document)) return document.text.size();
  std::size_t start = document.lineStarts[static_cast<std::size_t>(place.line)];
  return start + ByteColumn(LineText(document, place.line), place.character);
}

}  // namespace

void SetText(Document& document, std::string text) {
  document.text = std::move(text);
  document.lineStarts.assign(1, 0);
  for (std::size_t i = document.text.find('\n'); i != std::string::npos;
       i = document.text.find('\n', i + 1))
    document.lineStarts.push_back(i + 1);
}

void ReplaceRange(Document& document, const Range& range, std::string_view replacement) {
  std::size_t from = OffsetOf(document, range.start);
  // A range whose end lies before its start becomes an insertion at the start. Both offsets are
  // needed before the text is moved out, since OffsetOf reads it.
  std::size_t to = std::max(from, OffsetOf(document, range.end));
  std::string text = std::move(document.text);
  text.replace(from, to - from, replacement);
  SetText(document, std::move(text));
}

int LineCount(const Document& document) { return static_cast<int>(document.lineStarts.size()); }

std::string_view LineText(const Document& document, int line) {
  if (line < 0 || line >= LineCount(document)) return {};
  std::size_t start = document.lineStarts[static_cast<std::size_t>(line)];
  std::size_t end = line + 1 < LineCount(document)
                        ? document.lineStarts[static_cast<std::size_t>(line) + 1] - 1
                        : document.text.size();
  return WithoutCarriageReturn(std::string_view(document.text).substr(start, end - start));
}

// A byte column inside a character counts that whole character; one past the line's end adds a
// unit per extra byte.
int Utf16Column(std::string_view line, std::size_t byteColumn) {
  int units = 0;
  bool astral = false;
  for (std::size_t at = 0; at < line.size() && at < byteColumn;) {
    at += SequenceLength(line, at, astral);
    units += astral ? 2 : 1;
  }
  if (byteColumn > line.size()) units += static_cast<int>(byteColumn - line.size());
  return units;
}

// With "a", a four-byte character and "b", column 2 falls inside the pair and gives byte 1, while
// column 3 gives byte 5.
std::size_t ByteColumn(std::string_view line, int utf16Column) {
  std::size_t at = 0;
  bool astral = false;
  for (int units = 0; at < line.size() && units < utf16Column;) {
    std::size_t length = SequenceLength(line, at, astral);
    units += astral ? 2 : 1;
    // A place inside a surrogate pair stands before the character.
    if (units > utf16Column) break;
    at += length;
  }
  return at;
}

std::string PathOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.substr(0, kScheme.size()) != kScheme) return "";
  uri.remove_prefix(kScheme.size());
  // file://localhost/x and file:///x name the same file; another host is no file of ours.
  std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return "";
  std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") return "";
  uri.remove_prefix(slash);
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // Tested before decoding, so an escaped "%3F" or "%23" remains part of the path.
    if (uri[i] == '?' || uri[i] == '#') break;
    // "%41" becomes 4 * 16 + 1 = 65, "A"; a "%" without two hex digits after it is kept as it is.
    if (uri[i] == '%' && i + 2 < uri.size() && HexDigitValueAnyCase(uri[i + 1]) >= 0 &&
        HexDigitValueAnyCase(uri[i + 2]) >= 0) {
      path += static_cast<char>(HexDigitValueAnyCase(uri[i + 1]) * 16 +
                                HexDigitValueAnyCase(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  // A NUL byte cannot stand in a host path.
  if (path.find('\0') != std::string::npos) return "";
  return path;
}

std::string UriOfPath(std::string_view path) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      uri += c;
    } else {
      // The unsigned value keeps both digit indexes within 0 to 15 for bytes above 127; byte 0xC3
      // becomes "%C3".
      auto byte = static_cast<unsigned char>(c);
      uri += '%';
      uri += kDigits[byte >> 4];
      uri += kDigits[byte & 15];
    }
  }
  return uri;
}

}  // namespace quarn::lsp
