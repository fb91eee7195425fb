// The upper half of the set; the lower half is ASCII, its control codes shown as blanks.
#include "pc/code_page.h"

#include <array>
#include <cstddef>

namespace quarn {
namespace {

// Entry i is byte 0x80 + i, sixteen to a row, so É opens the row of 0x90. A missing entry would
// still compile: those after it would move down one byte and the last become zero.
constexpr std::array<char32_t, 128> kUpperHalf = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

}  // namespace

char32_t UnicodeOf(uint8_t character) {
  if (character >= 0x80) return kUpperHalf[character - 0x80];
  // Control codes and 0x7F all become a blank, so they do not survive the way back through
  // CodePageByteOf, which gives 0x20 for it.
  if (character < 0x20 || character == 0x7F) return U' ';
  return character;
}

int CodePageByteOf(char32_t character) {
  if (character >= 0x20 && character < 0x7F) return static_cast<int>(character);
  // For example, ü is U+00FC but stands at index 1, which gives 0x81.
  for (std::size_t i = 0; i < kUpperHalf.size(); ++i)
    if (kUpperHalf[i] == character) return static_cast<int>(0x80 + i);
  return -1;
}

}  // namespace quarn
