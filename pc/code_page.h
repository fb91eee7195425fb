// The PC character set (code page 437) as Unicode, so that the frame's line-drawing characters look
// right in a UTF-8 terminal and typed letters such as "ü" arrive as the byte the screen stores.
#pragma once

#include <cstdint>

namespace quarn {

char32_t UnicodeOf(uint8_t character);
// The byte that shows as this character, or -1 when the set has none.
int CodePageByteOf(char32_t character);

}  // namespace quarn
