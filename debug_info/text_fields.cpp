// The shared words of the debug-information text form, written once for the writer and the reader.
#include "debug_info/text_fields.h"

#include <array>
#include <utility>

#include "platform/number_text.h"

namespace quarn::debug_info {
namespace {

// Turns symbol kinds, sections and free text into words of the text form and back. Each table
// serves both directions by linear search, so a new row extends writing and reading together.
// Commons stay outside the tables: their word is a prefix plus an escaped name, which ties the
// section functions to the escape functions below.
constexpr std::array<std::pair<SymbolKind, std::string_view>, 5> kSymbolKindWords{{
    {SymbolKind::Label, "LABEL"},
    {SymbolKind::Equ, "EQU"},
    {SymbolKind::Def, "DEF"},
    {SymbolKind::Ref, "REF"},
    {SymbolKind::Global, "GLOBAL"},
}};

// Every section kind but Common is one word; a common's word also carries its name.
constexpr std::array<std::pair<SectionKind, std::string_view>, 4> kSectionWords{{
    {SectionKind::Absolute, "ABSOLUTE"},
    {SectionKind::Program, "PROGRAM"},
    {SectionKind::Data, "DATA"},
    {SectionKind::External, "EXTERNAL"},
}};

// Takes an unsigned char so that bytes from 0x80 up count as large values and pass unescaped; as
// negative chars they would fall below 0x20.
bool NeedsEscape(unsigned char c, Blanks blanks) {
  return c < 0x20 || c == 0x7F || c == '\\' || (c == ' ' && blanks == Blanks::Escape);
}

}  // namespace

// Gives an empty view for a kind without a row.
std::string_view SymbolKindWord(SymbolKind kind) {
  for (const auto& [rowKind, word] : kSymbolKindWords)
    if (rowKind == kind) return word;
  return {};
}

std::optional<SymbolKind> SymbolKindOfWord(std::string_view word) {
  for (const auto& [kind, rowWord] : kSymbolKindWords)
    if (rowWord == word) return kind;
  return std::nullopt;
}

std::string SectionWord(const Section& section) {
  if (section.kind == SectionKind::Common) {
    std::string word(kCommonPrefix);
    AppendEscaped(word, section.commonName, Blanks::Escape);
    return word;
  }
  for (const auto& [kind, word] : kSectionWords)
    if (kind == section.kind) return std::string(word);
  return {};
}

// The prefix is tested first, and a common must have a name: "COMMON:" alone or a broken escape in
// the name gives nullopt.
std::optional<Section> SectionOfWord(std::string_view word) {
  if (word.starts_with(kCommonPrefix)) {
    std::optional<std::string> name = Unescaped(word.substr(kCommonPrefix.size()));
    if (!name || name->empty()) return std::nullopt;
    return Section{SectionKind::Common, *name};
  }
  for (const auto& [kind, rowWord] : kSectionWords)
    if (rowWord == word) return Section{kind, {}};
  return std::nullopt;
}

// With Blanks::Escape, "MY COM" is appended as MY\20COM; with Blanks::Keep it stays as it is.
void AppendEscaped(std::string& out, std::string_view text, Blanks blanks) {
  for (char c : text) {
    unsigned char code = static_cast<unsigned char>(c);
    if (NeedsEscape(code, blanks)) {
      out += '\\';
      AppendHex(out, code, 2);
    } else {
      out += c;
    }
  }
}

std::optional<std::string> Unescaped(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      plain += text[i];
      continue;
    }
    // Both digits must lie inside the text, so a tail such as \4 is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    int high = HexDigitValue(text[i + 1]);
    int low = HexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // For \20 the digits are 2 and 0, giving 2 * 16 + 0 = 32, a blank.
    plain += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop's own step passes the backslash.
    i += 2;
  }
  return plain;
}

}  // namespace quarn::debug_info
