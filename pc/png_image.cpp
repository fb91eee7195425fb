// PNG output through libpng into the kit's output file, which takes the target's place only once
// the picture is complete. libpng reports errors by a long jump; nothing of the kit's lies on the
// stack between the setjmp and the calls that can jump, so nothing is skipped that needs cleaning.
// The bytes go out through the kit's own writer, so that a failed write keeps the system's reason.
#include "pc/png_image.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>

namespace quarn {

namespace {

// Where libpng's bytes go, and the system's reason when they could not: a full disk is told as
// such, not as a picture that would not encode.
struct PngSink {
  std::FILE* stream = nullptr;
  int failure = 0;
};

void WriteBytes(png_structp png, png_bytep data, size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, sink->stream) == length) return;
  sink->failure = errno != 0 ? errno : EIO;
  png_error(png, "write");
}

void FlushBytes(png_structp png) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (std::fflush(sink->stream) == 0) return;
  sink->failure = errno != 0 ? errno : EIO;
  png_error(png, "write");
}

// libpng would print its messages on standard error; the caller tells the user instead.
[[noreturn]] void GiveUp(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// The frame as an 8-bit palette picture: the colour indices go out as they are, a byte a pixel.
bool WriteRows(PngSink& sink, const FrameBuffer& fb) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, GiveUp, IgnoreWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, WriteBytes, FlushBytes);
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

bool WritePng(const FrameBuffer& fb, std::string_view name, IoError& error, NameForm form) {
  OutputFile file;
  file.form = form;
  if (!CreateOutput(file, name, error)) return false;
  PngSink sink{file.stream};
  if (!WriteRows(sink, fb)) {
    AbandonOutput(file);
    if (sink.failure != 0) {
      errno = sink.failure;
      error = SystemError(name);
    } else {
      error = {std::string(name), "the picture could not be encoded"};
    }
    return false;
  }
  return CommitOutput(file, error);
}

}  // namespace quarn
