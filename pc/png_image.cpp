// PNG output through libpng into the kit's output file, which takes the target's place only once
// the picture is complete. libpng reports errors by a long jump; nothing of the kit's lies on the
// stack between the setjmp and the calls that can jump, so nothing is skipped that needs cleaning.
#include "pc/png_image.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>

namespace quarn {

namespace {

// The frame as an 8-bit palette picture: the colour indices go out as they are, a byte a pixel.
bool WriteRows(std::FILE* stream, const FrameBuffer& fb) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, stream);
  png_set_IHDR(png, info, kGraphicsWidth, kGraphicsHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[kGraphicsColours];
  for (int i = 0; i < kGraphicsColours; ++i) palette[i] = {kPalette[i].red, kPalette[i].green, kPalette[i].blue};
  png_set_PLTE(png, info, palette, kGraphicsColours);
  png_write_info(png, info);
  for (int y = 0; y < kGraphicsHeight; ++y)
    png_write_row(png, const_cast<png_bytep>(&fb.pixels[y * kGraphicsWidth]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const FrameBuffer& fb, std::string_view dosName, IoError& error) {
  OutputFile file;
  if (!CreateOutput(file, dosName, error)) return false;
  if (!WriteRows(file.stream, fb)) {
    AbandonOutput(file);
    error = {std::string(dosName), "the picture could not be encoded"};
    return false;
  }
  return CommitOutput(file, error);
}

}  // namespace quarn
