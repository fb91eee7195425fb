#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "pc/graphics.h"
#include "pc/graphics_window.h"
#include "pc/png_image.h"
#include "testing/png_reader.h"
#include "testing/scratch_folder.h"

namespace quarn {
namespace {

int ScreenPixel(const FrameBuffer& fb, int x, int y) { return fb.pixels[y * kGraphicsWidth + x]; }

// The plot's own viewport: its origin is screen pixel (1, 1) and its last row 401.
FrameBuffer PlotViewport() {
  FrameBuffer fb;
  SetViewport(fb, 1, 1, 640, 401, true);
  SetColour(fb, 15);
  return fb;
}

TEST(GraphicsTest, LinesIncludeBothEndsRelativeToTheViewport) {
  FrameBuffer fb = PlotViewport();
  Line(fb, 0, 0, 512, 0);
  EXPECT_EQ(ScreenPixel(fb, 1, 1), 15);
  EXPECT_EQ(ScreenPixel(fb, 513, 1), 15);
  EXPECT_EQ(ScreenPixel(fb, 0, 1), 0);
  EXPECT_EQ(ScreenPixel(fb, 514, 1), 0);
  EXPECT_EQ(GetPixel(fb, 512, 0), 15);  // read back in the viewport's terms

  Line(fb, 256, 400, 256, 1);  // drawn from the far end
  for (int y : {2, 200, 401}) EXPECT_EQ(ScreenPixel(fb, 257, y), 15) << y;
  EXPECT_EQ(ScreenPixel(fb, 257, 402), 0);

  SetColour(fb, 10);
  Line(fb, 10, 10, 13, 13);
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(GetPixel(fb, 10 + i, 10 + i), 10) << i;
  EXPECT_EQ(GetPixel(fb, 11, 10), 0);
}

TEST(GraphicsTest, DrawingStopsAtTheViewportAndTheScreen) {
  FrameBuffer fb = PlotViewport();
  Line(fb, 20, 398, 20, 420);  // the viewport's last row is 400
  EXPECT_EQ(GetPixel(fb, 20, 400), 15);
  EXPECT_EQ(ScreenPixel(fb, 21, 402), 0);
  Line(fb, 630, 5, 700, 5);  // the viewport reaches past the screen's last column, 639
  EXPECT_EQ(ScreenPixel(fb, 639, 6), 15);
  PutPixel(fb, -1, 3, 15);
  EXPECT_EQ(ScreenPixel(fb, 0, 4), 0);
  EXPECT_EQ(GetPixel(fb, 700, 5), 0);  // off the screen reads as background

  SetViewport(fb, 100, 100, 110, 110, false);  // without clipping only the screen cuts
  PutPixel(fb, 20, 20, 15);
  EXPECT_EQ(ScreenPixel(fb, 120, 120), 15);
}

TEST(GraphicsTest, MoveToLineToBarAndClear) {
  FrameBuffer fb = PlotViewport();
  MoveTo(fb, 1, 10);
  LineTo(fb, 5, 10);
  LineTo(fb, 5, 12);
  EXPECT_EQ(GetPixel(fb, 1, 10), 15);
  EXPECT_EQ(GetPixel(fb, 5, 11), 15);
  EXPECT_EQ(GetPixel(fb, 5, 12), 15);
  EXPECT_EQ(std::pair(fb.penX, fb.penY), std::pair(5, 12));

  Bar(fb, 4, 3, 2, 2, 5);  // corners in either order
  int filled = 0;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) filled += GetPixel(fb, x, y) == 5;
  EXPECT_EQ(filled, 6);
  EXPECT_EQ(fb.colour, 15);  // a bar has its own colour

  ClearDevice(fb);
  for (uint8_t pixel : fb.pixels) ASSERT_EQ(pixel, 0);
}

TEST(GraphicsTest, TheFontComesFromTheConsoleFontForPrintableAscii) {
  auto blank = [](const std::array<uint8_t, kFontCellSize>& glyph) {
    for (uint8_t row : glyph)
      if (row != 0) return false;
    return true;
  };
  for (int code = 0x21; code <= 0x7E; ++code) EXPECT_FALSE(blank(kConsoleFont[code])) << code;
  EXPECT_TRUE(blank(kConsoleFont[' ']));
  EXPECT_TRUE(blank(kConsoleFont[0xC9]));
  EXPECT_NE(kConsoleFont['O'], kConsoleFont['0']);
  EXPECT_NE(kConsoleFont['l'], kConsoleFont['1']);
}

TEST(GraphicsTest, TextCellsFollowOneAnotherAndLeaveTheBackground) {
  FrameBuffer fb = PlotViewport();
  Bar(fb, 0, 0, 40, 20, 4);
  OutTextXY(fb, 10, 5, "AB");
  for (int cell = 0; cell < 2; ++cell) {
    const auto& glyph = kConsoleFont[cell == 0 ? 'A' : 'B'];
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column) {
        const bool on = glyph[row] & (0x80 >> column);
        ASSERT_EQ(GetPixel(fb, 10 + 8 * cell + column, 5 + row), on ? 15 : 4) << cell << row << column;
      }
  }
}

TEST(GraphicsTest, PngKeepsEveryPixelAndThePalette) {
  testing::ScratchFolder folder;
  FrameBuffer fb;
  SetColour(fb, 10);
  Line(fb, 0, 0, 639, 479);
  PutPixel(fb, 639, 0, 15);
  PutPixel(fb, 0, 479, 1);
  IoError error;
  ASSERT_TRUE(WritePng(fb, "PLOT.PNG", error)) << IoErrorText(error);
  testing::PngPicture picture;
  ASSERT_TRUE(testing::ReadPalettePng("plot.png", picture));  // a new file's name is lower case
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  EXPECT_TRUE(std::equal(fb.pixels.begin(), fb.pixels.end(), picture.indices.begin()));
  EXPECT_EQ(picture.Index(639, 0), 15);
  EXPECT_EQ(picture.Index(0, 479), 1);
  ASSERT_EQ(picture.palette.size(), 16u);
  EXPECT_EQ(picture.palette[10].green, 0xFF);
  EXPECT_EQ(picture.palette[10].red, 0x55);
  EXPECT_EQ(picture.palette[1].blue, 0xAA);

  EXPECT_FALSE(WritePng(fb, "NO/SUCH/DIR/PLOT.PNG", error));
  EXPECT_FALSE(folder.Exists("no"));
}

// The window under SDL's dummy video driver, which needs no display: keys pushed as SDL events come
// back as the text screen's codes.
TEST(GraphicsWindowTest, KeysArriveAsTheTextScreensCodes) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  GraphicsWindow window;
  ASSERT_EQ(OpenGraphicsWindow(window), GraphicsResult::kOk) << SDL_GetError();
  auto press = [](SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
  };
  auto type = [](const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strcpy(event.text.text, text);
    SDL_PushEvent(&event);
  };
  press(SDLK_UP);
  press(SDLK_a);  // a letter's key gives nothing by itself: its text does
  type("*");
  press(SDLK_DELETE);
  press(SDLK_RETURN);
  press(SDLK_ESCAPE);
  type("+ ");
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  FrameBuffer fb;
  std::vector<int> codes;
  for (int i = 0; i < 10; ++i) codes.push_back(ReadGraphicsKey(window, fb));
  EXPECT_EQ(codes, (std::vector<int>{0, 72, 42, 0, 83, 13, 27, 43, 32, 27}));
  CloseGraphicsWindow(window);
  EXPECT_FALSE(window.open);
  EXPECT_EQ(ReadGraphicsKey(window, fb), 27);  // a closed window has nothing more to give
}

TEST(GraphicsWindowTest, WithoutADisplayOpeningFailsWithItsText) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  GraphicsWindow window;
  const GraphicsResult result = OpenGraphicsWindow(window);
  EXPECT_EQ(result, GraphicsResult::kNoDisplay);
  EXPECT_EQ(GraphicsErrorText(result), "No graphics display found");
  EXPECT_FALSE(window.open);
  unsetenv("SDL_VIDEODRIVER");
}

// Left to itself SDL falls back to a driver that draws into memory, where nobody would see the
// window or type into it: that counts as no display.
TEST(GraphicsWindowTest, AWindowNobodyCouldSeeIsNoDisplay) {
  if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr)
    GTEST_SKIP() << "a display is attached";
  unsetenv("SDL_VIDEODRIVER");
  GraphicsWindow window;
  EXPECT_EQ(OpenGraphicsWindow(window), GraphicsResult::kNoDisplay);
  EXPECT_FALSE(window.open);
}

}  // namespace
}  // namespace quarn
