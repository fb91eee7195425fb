// Reads back a PNG the kit wrote, as colour indices and palette, so that tests can look at pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/graphics.h"

namespace quarn::testing {

struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;  // row after row
  std::vector<Rgb> palette;
  int Index(int x, int y) const { return indices[y * width + x]; }
};

// False when the file is not a palette PNG of 8 bits a pixel.
bool ReadPalettePng(const std::string& path, PngPicture& picture);

}  // namespace quarn::testing
