/*
 * Reads a PNG through libpng row by row, checking that it holds 8-bit palette indices before
 * copying size, pixels and palette; a valid PNG of another kind leaves the picture untouched.
 */
#include "testing/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace quarn::testing {

bool ReadPalettePng(const std::string& path, PngPicture& picture) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back here, so a failure in a later read frees the structs
  // and closes the file; the picture may be partly filled by then.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  bool ok = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8;
  if (ok) {
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    picture.indices.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
    // At one byte an index, row 2 of a picture 10 wide starts at 20.
    for (int y = 0; y < picture.height; ++y) png_read_row(png, &picture.indices[y * picture.width], nullptr);
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    picture.palette.clear();
    for (int i = 0; i < count; ++i) picture.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}

}  // namespace quarn::testing
