// The plot on the frame buffer: pixels at points worked out from the plot's rules after known keys.
// Coordinates are the plot's own (its viewport starts at screen pixel (1, 1)); the zero line is 200
// on the 480-row screen, so a sample v lies at row 200 - nint(v * 200 / 32767) with magnification 1.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "testing/png_reader.h"
#include "testing/scratch_folder.h"
#include "workbench/plot.h"
#include "workbench/plot_png.h"

namespace quarn {
namespace {

constexpr int kCurve = 10;
constexpr int kWhite = 15;

std::pair<int16_t, int16_t> Pair(int first, int second) {
  return {static_cast<int16_t>(first), static_cast<int16_t>(second)};
}

class PlotTest : public ::testing::Test {
 protected:
  void Fill(int first, int count, int16_t value) {
    for (int i = 0; i < count; ++i) plot_.samples[(first + i) % kPlotMemoryWords] = value;
  }
  void Start(uint16_t address) {
    plot_.firstSample = address;
    StartPlot(plot_, fb_);
  }
  void Press(std::initializer_list<int> codes) {
    for (int code : codes) ASSERT_TRUE(PlotKey(plot_, fb_, code)) << code;
  }
  int Pixel(int x, int y) const { return GetPixel(fb_, x, y); }
  // The panel row as it should read: the text drawn alone on a cleared panel, compared pixel by pixel.
  void ExpectPanel(int row, const std::string& text) const {
    FrameBuffer expected;
    SetViewport(expected, 1, 1, 640, 401, true);
    SetColour(expected, kWhite);
    OutTextXY(expected, 515, row, text);
    for (int y = row; y < row + 8; ++y)
      for (int x = 515; x < 639; ++x)
        ASSERT_EQ(GetPixel(fb_, x, y), GetPixel(expected, x, y)) << "panel row " << row << " should read " << text;
  }
  PlotState plot_;
  FrameBuffer fb_;
};

TEST_F(PlotTest, FullRedrawDrawsFrameAxesTicksCurveAndPanel) {
  Fill(0x800, 513, 0x4000);  // h = nint(16384 * 200 / 32767) = nint(100.003) = 100: row 100
  Start(0x800);
  EXPECT_EQ(plot_.zeroLine, 200);
  for (int x : {1, 2, 300, 512}) EXPECT_EQ(Pixel(x, 100), kCurve) << x;
  EXPECT_EQ(Pixel(513, 100), 0);
  for (auto [x, y] : {std::pair{0, 0}, {0, 400}, {512, 0}, {512, 400}, {1, 400}, {300, 200}, {256, 300},
                      {16, 198}, {16, 202}, {512, 198}, {254, 20}, {258, 20}, {254, 380}})
    EXPECT_EQ(Pixel(x, y), kWhite) << x << "," << y;
  for (auto [x, y] : {std::pair{17, 198}, {16, 203}, {259, 20}, {253, 20}, {254, 390}, {255, 10}})
    EXPECT_EQ(Pixel(x, y), 0) << x << "," << y;
  EXPECT_EQ(plot_.lastAddress, 0xA00);
  ExpectPanel(1, "Adres:0800-0A00");
  ExpectPanel(10, "X=0 (0900)");
  ExpectPanel(20, "Y= 0.000E+0000");
  ExpectPanel(30, "dX=1");
  ExpectPanel(40, "dY=1");
  ExpectPanel(50, "Enter to next");
}

TEST_F(PlotTest, SamplesAreLimitedToTheRowsInsideTheFrame) {
  struct Case {
    int16_t sample;
    int16_t magnification;
    int row;
  };
  for (const Case& c : std::initializer_list<Case>{
           {32767, 1, 1},      // h = 200, limited to 199
           {-32768, 1, 399},   // h = nint(-200.006), limited to -199
           {-16384, 1, 300},   // h = -100
           {16300, 2, 1},      // h = nint(198.98) = 199
           {8192, 2, 100},     // h = nint(100.003)
           {100, 1, 199},      // h = nint(0.61) = 1
       }) {
    plot_ = PlotState{};
    plot_.samples[0x800 + 256] = c.sample;  // drawn at the centre column, x = 256
    Start(0x800);
    plot_.magnification = c.magnification;
    FullRedraw(plot_, fb_);
    EXPECT_EQ(Pixel(256, c.row), kCurve) << c.sample << " x" << c.magnification;
  }
}

TEST_F(PlotTest, AddressesWrapAtTheEndOfBoardMemory) {
  plot_.samples[5] = 0x4000;  // after 0xFFF come 0x000 upwards: address 5 is at x = 0x105 = 261
  Start(0xF00);
  EXPECT_EQ(Pixel(261, 100), kCurve);
  ExpectPanel(1, "Adres:0F00-0100");
}

TEST_F(PlotTest, WithMagnificationOneTheFirstTwoSamplesShareTheFirstColumn) {
  plot_.samples[0x800] = 0x4000;   // row 100
  plot_.samples[0x801] = -0x4000;  // row 300, joined to the first at x = 1
  Start(0x800);
  for (int y : {100, 150, 250, 300}) EXPECT_EQ(Pixel(1, y), kCurve) << y;
}

TEST_F(PlotTest, EnterAndBlankPageByTheWidthOfAPage) {
  Start(0x800);
  Press({13});
  EXPECT_EQ(plot_.firstSample, 0xA00);  // the last sample of a page is the first of the next
  ExpectPanel(1, "Adres:0A00-0C00");
  Press({32, 32});
  ExpectPanel(1, "Adres:0600-0800");
}

TEST_F(PlotTest, ZoomKeepsTheSampleUnderTheCursorAtTheCentre) {
  plot_.samples[0x900] = 32767;  // under the cursor at the start: row 1 at x = 256
  Start(0x800);
  Press({0, 83});  // Del: dX 2
  ExpectPanel(30, "dX=2");
  Press({'*'});  // 0x800 + 256 = 0x900, less 256 / 2: 0x880, 257 samples x = 1, 2, 4 ... 512
  EXPECT_EQ(plot_.pixelsPerSample, 2);
  ExpectPanel(1, "Adres:0880-0980");
  EXPECT_EQ(Pixel(256, 1), kCurve);
  EXPECT_EQ(Pixel(2, 200), kCurve);  // sample 0x881 at x = 2
  Press({'*'});  // 0x880 + 128 = 0x900, less 256 / 4: 0x8C0, 129 samples
  EXPECT_EQ(plot_.pixelsPerSample, 4);
  ExpectPanel(1, "Adres:08C0-0940");
  EXPECT_EQ(Pixel(256, 1), kCurve);
  EXPECT_EQ(Pixel(260, 200), kCurve);  // the spike's far foot, sample 0x901 at x = 260
  Press({'/'});  // 0x8C0 + 64 = 0x900; magnification nint(4 / 2) = 2; less 128: 0x880
  EXPECT_EQ(plot_.pixelsPerSample, 2);
  ExpectPanel(1, "Adres:0880-0980");
}

TEST_F(PlotTest, TheCursorMovesOverSavedPixelsAndPutsThemBack) {
  Fill(0x800, 513, 0x4000);  // the curve on row 100
  Start(0x800);
  Press({0, 72});  // Up: Y 199, YY 199
  EXPECT_EQ(Pixel(50, 199), kWhite);
  Press({0, 72});
  EXPECT_EQ(Pixel(50, 199), 0);  // put back
  EXPECT_EQ(Pixel(50, 198), kWhite);
  ExpectPanel(20, "Y= 1.000E-0002");  // (200 - 198) / 200
  Press({0, 77});  // Right: X 257 crosses the curve
  EXPECT_EQ(Pixel(257, 100), kWhite);
  EXPECT_EQ(Pixel(257, 50), kWhite);
  ExpectPanel(10, "X=1 (0901)");
  Press({0, 75});  // Left: the curve's pixel comes back from the saved column
  EXPECT_EQ(Pixel(257, 100), kCurve);
  EXPECT_EQ(Pixel(257, 50), 0);
  Press({0, 73});  // PgUp: up and right together
  EXPECT_EQ(std::pair(plot_.x, plot_.y), Pair(257, 197));
  Press({0, 79});  // End: down and left together
  EXPECT_EQ(std::pair(plot_.x, plot_.y), Pair(256, 198));
}

TEST_F(PlotTest, TheLevelUnderTheCursorBecomesTheZeroLineAtTheNextRedraw) {
  Fill(0x800, 1025, 0x4000);
  Start(0x800);
  Press({0, 72, 0, 72, 13});  // YY 198: levelOffset = -2 unitsPerPixel, so h = nint(100.003 - 2) = 98
  EXPECT_EQ(Pixel(300, 102), kCurve);
  EXPECT_EQ(Pixel(300, 100), 0);
  EXPECT_EQ(std::pair(plot_.x, plot_.y), Pair(256, 200));
  ExpectPanel(20, "Y= 1.000E-0002");  // YY survives the redraw
}

TEST_F(PlotTest, ACursorLeavingThePlotReturnsToTheCentre) {
  Start(0x800);
  for (int i = 0; i < 255; ++i) Press({83});  // dX 256
  Press({77});                                // X 512 is outside
  EXPECT_EQ(plot_.x, 256);
  EXPECT_EQ(Pixel(257, 50), 0);
  Press({75});  // X 0
  EXPECT_EQ(plot_.x, 256);
  for (int i = 0; i < 199; ++i) Press({'+'});  // dY 200
  Press({80});                                // Y 400 is outside; YY is kept
  EXPECT_EQ(plot_.y, 200);
  EXPECT_EQ(plot_.referenceLevel, 400);
  ExpectPanel(20, "Y=-1.000E+0000");
}

TEST_F(PlotTest, StepsStayAtLeastOneSoZoomingNeverFails) {
  Start(0x800);
  Press({82, 82, 82, '-', '-', '-'});
  EXPECT_EQ(std::pair(plot_.dx, plot_.dy), Pair(1, 1));
  ExpectPanel(30, "dX=1");
  ExpectPanel(40, "dY=1");
  Press({'/'});
  EXPECT_EQ(std::pair(plot_.pixelsPerSample, plot_.magnification), Pair(1, 1));
  EXPECT_EQ(plot_.firstSample, 0x800);
  Press({83, 83, '/'});  // nint(1 / 3) is 0, which becomes 1
  EXPECT_EQ(plot_.pixelsPerSample, 1);
  // A large step limits the magnification instead of wrapping it past 16 bits.
  plot_.magnification = 4;
  plot_.dy = 20000;
  plot_.dx = 300;
  Press({'*'});
  EXPECT_EQ(std::pair(plot_.pixelsPerSample, plot_.magnification), Pair(128, 4096));
}

TEST_F(PlotTest, EscLeavesAndRunPlotStopsThere) {
  std::vector<int> script = {0, 72, 27, 72};
  struct Script {
    std::vector<int>& codes;
    std::size_t next = 0;
  } source{script};
  PlotKeys keys{[](void* context, const FrameBuffer&) {
                  auto& s = *static_cast<Script*>(context);
                  return s.next < s.codes.size() ? s.codes[s.next++] : 27;
                },
                &source};
  plot_.firstSample = 0x800;
  RunPlot(plot_, fb_, keys);
  EXPECT_EQ(source.next, 3u);
  EXPECT_EQ(plot_.y, 199);
}

TEST(PlotPngTest, TheFirstPageOfAnImageBecomesAPicture) {
  testing::ScratchFolder folder;
  std::string image;
  for (int i = 0; i < 513; ++i) image += std::string("\x00\x40", 2);  // 0x4000, low byte first
  folder.Write("signal.dat", image);
  EXPECT_EQ(PlotCommand({"--plot", "signal.dat", "--from", "300", "--png", "plot.png"}), 0);
  testing::PngPicture picture;
  ASSERT_TRUE(testing::ReadPalettePng("plot.png", picture));
  // The viewport starts at screen pixel (1, 1): plot point (x, y) is picture pixel (x + 1, y + 1).
  EXPECT_EQ(picture.Index(2, 101), kCurve);
  EXPECT_EQ(picture.Index(513, 101), kCurve);
  EXPECT_EQ(picture.Index(301, 201), kWhite);
  EXPECT_EQ(picture.Index(301, 250), 0);
  EXPECT_EQ(picture.palette[kCurve].green, 0xFF);

  // An odd last byte is a low byte: 256 words of 0, then 0xFF alone is the word 0x00FF at x = 256,
  // h = nint(255 * 200 / 32767) = nint(1.56) = 2, so on row 198 over the centre line.
  folder.Write("odd.dat", std::string(512, '\0') + "\xFF");
  EXPECT_EQ(PlotCommand({"--plot", "odd.dat", "--from", "0", "--png", "odd.png"}), 0);
  ASSERT_TRUE(testing::ReadPalettePng("odd.png", picture));
  EXPECT_EQ(picture.Index(257, 199), kCurve);

  EXPECT_EQ(PlotCommand({"--plot", "signal.dat", "--png"}), 2);
  EXPECT_EQ(PlotCommand({"--plot", "signal.dat", "--from", "1000", "--png", "x.png"}), 2);  // not on the board
  EXPECT_EQ(PlotCommand({"--plot", "missing.dat", "--png", "x.png"}), 1);
  EXPECT_FALSE(folder.Exists("x.png"));
}

}  // namespace
}  // namespace quarn
