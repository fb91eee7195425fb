// The words of the text form that both its writer and its reader know: the record keywords, the
// section and symbol-kind words, and the escapes that keep every record on one line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "debug_info/debug_info.h"

namespace quarn::debug_info {

inline constexpr std::string_view kLinkedKeyword = "LINKED";
inline constexpr std::string_view kModuleKeyword = "MODULE";
inline constexpr std::string_view kBaseKeyword = "BASE";
inline constexpr std::string_view kFileKeyword = "FILE";
inline constexpr std::string_view kTextKeyword = "TEXT";
inline constexpr std::string_view kWordKeyword = "WORD";
inline constexpr std::string_view kSymbolKeyword = "SYMBOL";
inline constexpr std::string_view kEndKeyword = "END";
// A common's section word is this prefix and the common's name.
inline constexpr std::string_view kCommonPrefix = "COMMON:";

std::string_view SymbolKindWord(SymbolKind kind);
std::optional<SymbolKind> SymbolKindOfWord(std::string_view word);
std::string SectionWord(const Section& section);
std::optional<Section> SectionOfWord(std::string_view word);

// A field that ends its record (source text, a file name) keeps its blanks; a field among others
// (a name, an identifier) has its blanks escaped too. Control characters and "\" are always
// written as "\" and two hexadecimal digits.
enum class Blanks { Keep, Escape };
void AppendEscaped(std::string& out, std::string_view text, Blanks blanks);
std::optional<std::string> Unescaped(std::string_view text);

}  // namespace quarn::debug_info
