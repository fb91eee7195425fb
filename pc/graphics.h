// The graphics screen the workbench's plot draws on: 640 x 480 pixels of 16 colours held in memory,
// with the few drawing operations the plot needs. Coordinates are relative to the current viewport;
// drawing is cut at the viewport's edges when clipping is on, and always at the screen's.
// Showing the frame in a window is graphics_window.h; writing it as a picture is png_image.h.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quarn {

inline constexpr int kGraphicsWidth = 640;
inline constexpr int kGraphicsHeight = 480;
inline constexpr int kGraphicsColours = 16;
inline constexpr int kFontCellSize = 8;  // the text font is 8 x 8 pixels a character

// The 16 colours of the PC palette as red, green and blue, index 0 black to 15 white.
struct Rgb {
  uint8_t red, green, blue;
};
extern const std::array<Rgb, kGraphicsColours> kPalette;

// Glyphs of the 8 x 8 text font for the character codes 0 to 255, a byte a row, bit 7 the left
// pixel. Generated at build time from a console font; codes the font has no glyph for are blank.
extern const std::array<std::array<uint8_t, kFontCellSize>, 256> kConsoleFont;

struct Viewport {
  int left = 0;
  int top = 0;
  int right = kGraphicsWidth - 1;
  int bottom = kGraphicsHeight - 1;
  bool clip = true;
};

struct FrameBuffer {
  std::array<uint8_t, kGraphicsWidth * kGraphicsHeight> pixels{};  // colour index per pixel
  Viewport view;
  int colour = 15;
  int penX = 0;  // the current position of MoveTo and LineTo, viewport-relative
  int penY = 0;
};

// Largest row a program can address, the screen's last.
inline int MaxY(const FrameBuffer&) { return kGraphicsHeight - 1; }

void SetViewport(FrameBuffer& fb, int left, int top, int right, int bottom, bool clip);
// Whole screen to colour 0; the current position to the viewport's origin.
void ClearDevice(FrameBuffer& fb);
void SetColour(FrameBuffer& fb, int colour);

void PutPixel(FrameBuffer& fb, int x, int y, int colour);
// Colour of a pixel; a point off the screen reads as 0.
int GetPixel(const FrameBuffer& fb, int x, int y);

// A straight line including both end points, in the current colour.
void Line(FrameBuffer& fb, int x1, int y1, int x2, int y2);
void MoveTo(FrameBuffer& fb, int x, int y);
void LineTo(FrameBuffer& fb, int x, int y);  // from the current position, which then moves to (x, y)

// Every pixel of the rectangle with the corners given, in the colour given.
void Bar(FrameBuffer& fb, int left, int top, int right, int bottom, int colour);

// Text in the 8 x 8 font with the top-left corner of its first cell at (x, y); only the glyphs'
// pixels are drawn, in the current colour, so the background shows through.
void OutTextXY(FrameBuffer& fb, int x, int y, std::string_view text);

}  // namespace quarn
