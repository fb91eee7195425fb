// The drawing operations on the in-memory frame. Every one of them ends in Plot, the single place
// that knows about the viewport, clipping and the screen's edges.
#include "pc/graphics.h"

#include <algorithm>
#include <cstdlib>

namespace quarn {

const std::array<Rgb, kGraphicsColours> kPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

namespace {

bool OnScreen(int x, int y) { return x >= 0 && x < kGraphicsWidth && y >= 0 && y < kGraphicsHeight; }

// A viewport-relative point in a colour.
void Plot(FrameBuffer& fb, int x, int y, int colour) {
  const Viewport& v = fb.view;
  if (v.clip && (x < 0 || y < 0 || x > v.right - v.left || y > v.bottom - v.top)) return;
  const int sx = v.left + x;
  const int sy = v.top + y;
  if (!OnScreen(sx, sy)) return;
  fb.pixels[sy * kGraphicsWidth + sx] = static_cast<uint8_t>(colour & 0x0F);
}

}  // namespace

void SetViewport(FrameBuffer& fb, int left, int top, int right, int bottom, bool clip) {
  fb.view = {left, top, right, bottom, clip};
  fb.penX = 0;
  fb.penY = 0;
}

void ClearDevice(FrameBuffer& fb) {
  fb.pixels.fill(0);
  fb.penX = 0;
  fb.penY = 0;
}

void SetColour(FrameBuffer& fb, int colour) { fb.colour = colour & 0x0F; }

void PutPixel(FrameBuffer& fb, int x, int y, int colour) { Plot(fb, x, y, colour); }

int GetPixel(const FrameBuffer& fb, int x, int y) {
  const int sx = fb.view.left + x;
  const int sy = fb.view.top + y;
  return OnScreen(sx, sy) ? fb.pixels[sy * kGraphicsWidth + sx] : 0;
}

// Bresenham's walk: every step moves one pixel along the longer axis and, when the error says so,
// one along the shorter, so a line has no gaps and the same pixels whichever end it starts from
// for the horizontal, vertical and 45-degree lines the plot's frame and cursor are made of.
void Line(FrameBuffer& fb, int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int stepX = x1 < x2 ? 1 : -1;
  const int stepY = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    Plot(fb, x1, y1, fb.colour);
    if (x1 == x2 && y1 == y2) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y1 += stepY;
    }
  }
}

void MoveTo(FrameBuffer& fb, int x, int y) {
  fb.penX = x;
  fb.penY = y;
}

void LineTo(FrameBuffer& fb, int x, int y) {
  Line(fb, fb.penX, fb.penY, x, y);
  MoveTo(fb, x, y);
}

void Bar(FrameBuffer& fb, int left, int top, int right, int bottom, int colour) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) Plot(fb, x, y, colour);
}

void OutTextXY(FrameBuffer& fb, int x, int y, std::string_view text) {
  for (unsigned char code : text) {
    const auto& glyph = kConsoleFont[code];
    for (int row = 0; row < kFontCellSize; ++row)
      for (int column = 0; column < kFontCellSize; ++column)
        if (glyph[row] & (0x80 >> column)) Plot(fb, x + column, y + row, fb.colour);
    x += kFontCellSize;
  }
}

}  // namespace quarn
