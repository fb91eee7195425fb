/*
 * Draws a memory image's first plot page off screen. PlotCommand reads the options and passes both
 * names and the start address to PlotImageToPng, which fills a PlotState, has StartPlot draw it
 * into a frame buffer and writes that buffer as a PNG. No key is acted on, so the crosshair, which
 * waits for the first key, stays out of the picture.
 */
#include "workbench/plot_png.h"

#include <cstdio>

#include "pc/png_image.h"
#include "platform/number_text.h"
#include "workbench/plot.h"

namespace quarn {

namespace {

constexpr int kUsageStatus = 2;
constexpr int kFileStatus = 1;

// A hexadecimal address as the workbench's prompts take it, with ">" or "0x" allowed in front.
bool ParseAddress(std::string_view text, uint16_t& address) {
  if (text.starts_with(">")) text.remove_prefix(1);
  else if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  // Four digits at most keep the value within 0xFFFF; a bare ">" or "0x" ends up empty and is
  // refused.
  if (text.empty() || text.size() > 4) return false;
  unsigned value = 0;
  for (char c : text) {
    const int digit = HexDigitValueAnyCase(c);
    if (digit < 0) return false;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  // "FFF" passes, "1000" is 4096 and fails; `address` is left untouched on failure.
  if (value >= kPlotMemoryWords) return false;
  address = static_cast<uint16_t>(value);
  return true;
}

int Usage(const std::string& why) {
  std::fprintf(stderr, "quarndsk: %s\nusage: quarndsk --plot IMAGE.DAT [--from ADDR] --png OUT.PNG\n", why.c_str());
  return kUsageStatus;
}

}  // namespace

bool PlotImageToPng(std::string_view imageName, uint16_t from, std::string_view pngName, IoError& error) {
  std::string image;
  if (!ReadWholeFile(imageName, image, error, NameForm::kHost)) return false;
  PlotState plot;
  // As the memory loader reads an image: a last byte without its partner is a low byte whose high
  // byte is 0.
  for (std::size_t k = 0; k < image.size() && from + k / 2 < kPlotMemoryWords; k += 2) {
    const uint8_t high = k + 1 < image.size() ? static_cast<uint8_t>(image[k + 1]) : 0;
    // The casts to uint8_t stop a signed char from spreading its sign: bytes 34 F2 give 0xF234.
    plot.samples[from + k / 2] = static_cast<int16_t>(static_cast<uint8_t>(image[k]) | high << 8);
  }
  // Must precede StartPlot, which draws from firstSample without resetting it.
  plot.firstSample = from;
  FrameBuffer fb;
  StartPlot(plot, fb);
  return WritePng(fb, pngName, error, NameForm::kHost);
}

int PlotCommand(const std::vector<std::string>& arguments) {
  std::string image;
  std::string png;
  uint16_t from = kPlotDefaultAddress;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    // An option that ends the line has no value and falls through to the usage error; a repeated
    // option keeps its last value.
    if (argument == "--from" && hasValue) {
      if (!ParseAddress(arguments[++i], from)) return Usage("not a board address: " + arguments[i]);
    } else if (argument == "--png" && hasValue) {
      png = arguments[++i];
    } else if (argument == "--plot" && hasValue) {
      image = arguments[++i];
    } else {
      return Usage("unexpected argument: " + argument);
    }
  }
  if (image.empty() || png.empty()) return Usage("an image and a PNG file are both needed");
  IoError error;
  if (!PlotImageToPng(image, from, png, error)) {
    std::fprintf(stderr, "quarndsk: %s\n", IoErrorText(error).c_str());
    return kFileStatus;
  }
  return 0;
}

}  // namespace quarn
