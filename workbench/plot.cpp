// The signal plot's drawing and keys. A sample v becomes the row zeroLine - h with
// h = nint(magnification * (v + levelOffset) / unitsPerPixel), unitsPerPixel being the sample units
// per unmagnified pixel and levelOffset the level offset that moving the cursor up or down has
// given; nint rounds ties to the even integer.
#include "workbench/plot.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "pc/keys.h"
#include "platform/number_text.h"

namespace quarn {

namespace {

constexpr int kCurveColour = 10;
constexpr int kFrameColour = 15;
constexpr int kBackground = 0;
constexpr int kPanelLeft = 515;
constexpr int kCentre = 256;
constexpr int kLargestPixelsPerSample = 128;
constexpr int kLargestMagnification = 4096;
constexpr int kLargestStep = 32767;

// Rounding to the nearest integer with ties to even: the default rounding of the floating-point unit.
int Nint(double value) { return static_cast<int>(std::nearbyint(value)); }

uint16_t Wrap16(int value) { return static_cast<uint16_t>(value); }
// An address on the board, for a value that may have gone below 0.
uint16_t BoardAddress(int value) { return static_cast<uint16_t>(value & (kPlotMemoryWords - 1)); }
int16_t Signed16(int value) { return static_cast<int16_t>(value); }

int SampleRow(const PlotState& plot, int16_t sample, double unitsPerPixel, double levelOffset) {
  const int limit = plot.zeroLine - 1;
  const int h = std::clamp(Nint(plot.magnification * (sample + levelOffset) / unitsPerPixel), -limit, limit);
  return plot.zeroLine - h;
}

int16_t SampleAt(const PlotState& plot, int address) { return plot.samples[BoardAddress(address)]; }

std::string Hex4(int value) { return HexText(static_cast<unsigned>(value), 4); }

void SaveUnderCursor(PlotState& plot, const FrameBuffer& fb) {
  for (int i = 1; i <= kPlotWidth; ++i) plot.underRow[i] = static_cast<uint8_t>(GetPixel(fb, i, plot.y));
  for (int i = 1; i <= 2 * plot.zeroLine; ++i)
    plot.underColumn[i] = static_cast<uint8_t>(GetPixel(fb, plot.x, i));
}

void RestoreUnderCursor(const PlotState& plot, FrameBuffer& fb) {
  for (int i = 1; i <= kPlotWidth; ++i) PutPixel(fb, i, plot.y, plot.underRow[i]);
  for (int i = 1; i <= 2 * plot.zeroLine; ++i) PutPixel(fb, plot.x, i, plot.underColumn[i]);
}

void ShowPanel(const PlotState& plot, FrameBuffer& fb) {
  Bar(fb, kPanelLeft, 1, 640, 60, kBackground);
  SetColour(fb, kFrameColour);
  const int first = plot.firstSample % kPlotMemoryWords;
  OutTextXY(fb, kPanelLeft, 1, "Adres:" + Hex4(first) + "-" + Hex4(plot.lastAddress % kPlotMemoryWords));
  const double pixelsPerSample = plot.pixelsPerSample;
  const int underCursor = BoardAddress(plot.firstSample + Nint(plot.x / pixelsPerSample));
  OutTextXY(
      fb, kPanelLeft, 10,
      "X=" + std::to_string(Nint((plot.x - kCentre) / pixelsPerSample)) + " (" + Hex4(underCursor) + ")");
  OutTextXY(fb, kPanelLeft, 20, "Y=" + ExponentText((plot.zeroLine - plot.referenceLevel) / 200.0, 3));
  OutTextXY(fb, kPanelLeft, 30, "dX=" + std::to_string(plot.dx));
  OutTextXY(fb, kPanelLeft, 40, "dY=" + std::to_string(plot.dy));
  OutTextXY(fb, kPanelLeft, 50, "Enter to next");
  OutTextXY(fb, kPanelLeft, 60, "Space to back");
}

// The keys. Each acts on the state only; whether a full redraw follows is the table's business.
void NextPage(PlotState& plot) { plot.firstSample = plot.lastAddress; }
void PreviousPage(PlotState& plot) {
  plot.firstSample = Wrap16(plot.firstSample - Nint(512.0 / plot.pixelsPerSample));
}
// The steps never go below 1, so that the zoom keys never divide by 0 or magnify by less than
// nothing; nor do they wrap past the largest 16-bit number into negative values.
void LowerDy(PlotState& plot) { plot.dy = Signed16(std::max(1, plot.dy - 1)); }
void RaiseDy(PlotState& plot) { plot.dy = Signed16(std::min(kLargestStep, plot.dy + 1)); }
void RaiseDx(PlotState& plot) { plot.dx = Signed16(std::min(kLargestStep, plot.dx + 1)); }
void LowerDx(PlotState& plot) { plot.dx = Signed16(std::max(1, plot.dx - 1)); }
void Right(PlotState& plot) { plot.x = Signed16(plot.x + plot.pixelsPerSample * plot.dx); }
void Left(PlotState& plot) { plot.x = Signed16(plot.x - plot.pixelsPerSample * plot.dx); }
void Down(PlotState& plot) {
  plot.y = Signed16(plot.y + plot.dy * plot.magnification);
  plot.referenceLevel = Signed16(plot.referenceLevel + plot.dy);
}
void Up(PlotState& plot) {
  plot.y = Signed16(plot.y - plot.dy * plot.magnification);
  plot.referenceLevel = Signed16(plot.referenceLevel - plot.dy);
}
void DownLeft(PlotState& plot) { Down(plot), Left(plot); }
void UpRight(PlotState& plot) { Up(plot), Right(plot); }
void DownRight(PlotState& plot) { Down(plot), Right(plot); }
void UpLeft(PlotState& plot) { Up(plot), Left(plot); }

// Zooming keeps the sample under the cursor at the centre line. The products are taken in full
// before they are limited, so a large step cannot wrap a magnification to 0.
void ZoomIn(PlotState& plot) {
  plot.firstSample = Wrap16(plot.firstSample + Nint(static_cast<double>(plot.x) / plot.pixelsPerSample));
  plot.pixelsPerSample = Signed16(std::min(kLargestPixelsPerSample, plot.pixelsPerSample * plot.dx));
  plot.firstSample = Wrap16(plot.firstSample - Nint(256.0 / plot.pixelsPerSample));
  plot.magnification = Signed16(std::min(kLargestMagnification, plot.magnification * plot.dy));
}
void ZoomOut(PlotState& plot) {
  plot.firstSample =
      BoardAddress(plot.firstSample + Nint(static_cast<double>(plot.x) / plot.pixelsPerSample));
  plot.pixelsPerSample = Signed16(std::max(1, Nint(static_cast<double>(plot.pixelsPerSample) / plot.dx)));
  plot.firstSample = BoardAddress(plot.firstSample - Nint(256.0 / plot.pixelsPerSample));
  plot.magnification = Signed16(std::max(1, Nint(static_cast<double>(plot.magnification) / plot.dy)));
}

struct PlotBinding {
  int code;
  void (*act)(PlotState&);
  bool redraws;
};

constexpr std::array<PlotBinding, 16> kPlotKeys = {{
    {kKeyEnter, NextPage, true},  // the last sample of a page is the first of the next
    {kKeyBlank, PreviousPage, true},
    {'-', LowerDy, false},
    {'+', RaiseDy, false},
    {kKeyDel, RaiseDx, false},
    {kKeyIns, LowerDx, false},
    {kKeyRight, Right, false},
    {kKeyLeft, Left, false},
    {kKeyDown, Down, false},
    {kKeyUp, Up, false},
    {kKeyEnd, DownLeft, false},
    {kKeyPgUp, UpRight, false},
    {kKeyPgDn, DownRight, false},
    {kKeyHome, UpLeft, false},
    {'*', ZoomIn, true},
    {'/', ZoomOut, true},
}};

}  // namespace

void StartPlot(PlotState& plot, FrameBuffer& fb) {
  plot.zeroLine = MaxY(fb) > 400 ? 200 : 150;
  plot.dx = 1;
  plot.dy = 1;
  plot.referenceLevel = Signed16(plot.zeroLine);
  plot.pixelsPerSample = 1;
  plot.magnification = 1;
  FullRedraw(plot, fb);
}

void FullRedraw(PlotState& plot, FrameBuffer& fb) {
  const int zeroLine = plot.zeroLine;
  SetViewport(fb, 1, 1, 640, 2 * zeroLine + 1, true);
  ClearDevice(fb);
  SetColour(fb, kFrameColour);
  plot.firstSample %= kPlotMemoryWords;
  plot.x = kCentre;
  plot.y = Signed16(zeroLine);

  Line(fb, 0, 0, kPlotWidth, 0);
  Line(fb, 0, 0, 0, 2 * zeroLine);
  Line(fb, kPlotWidth, 2 * zeroLine, 1, 2 * zeroLine);
  Line(fb, kPlotWidth, 2 * zeroLine, kPlotWidth, 1);
  Line(fb, 1, zeroLine, kPlotWidth, zeroLine);
  Line(fb, kCentre, 1, kCentre, 2 * zeroLine);
  for (int i = 1; i <= 32; ++i) Line(fb, 16 * i, zeroLine - 2, 16 * i, zeroLine + 2);
  for (int i = 1; i <= Nint(zeroLine / 10.0); ++i) Line(fb, 254, 20 * i, 258, 20 * i);

  SetColour(fb, kCurveColour);
  const double unitsPerPixel = 32767.0 / zeroLine;
  const double levelOffset = unitsPerPixel * (plot.referenceLevel - zeroLine);
  const int samples = Nint(512.0 / plot.pixelsPerSample);
  MoveTo(fb, 1, SampleRow(plot, SampleAt(plot, plot.firstSample), unitsPerPixel, levelOffset));
  for (int k = 1; k <= samples; ++k)
    LineTo(fb, k * plot.pixelsPerSample,
           SampleRow(plot, SampleAt(plot, plot.firstSample + k), unitsPerPixel, levelOffset));
  plot.lastAddress = BoardAddress(plot.firstSample + samples);

  SetColour(fb, kFrameColour);
  SaveUnderCursor(plot, fb);  // the cursor itself waits for the first key
  ShowPanel(plot, fb);
}

bool PlotKey(PlotState& plot, FrameBuffer& fb, int code) {
  RestoreUnderCursor(plot, fb);
  if (code == kKeyEsc) return false;
  for (const PlotBinding& binding : kPlotKeys) {
    if (binding.code != code) continue;
    binding.act(plot);
    if (binding.redraws) {
      FullRedraw(plot, fb);
      return true;
    }
    break;
  }
  if (plot.x >= kPlotWidth || plot.x <= 1) plot.x = kCentre;
  if (plot.y >= 2 * plot.zeroLine || plot.y <= 1) plot.y = Signed16(plot.zeroLine);
  SaveUnderCursor(plot, fb);
  SetColour(fb, kFrameColour);
  Line(fb, 1, plot.y, kPlotWidth, plot.y);
  Line(fb, plot.x, 1, plot.x, 2 * plot.zeroLine);
  ShowPanel(plot, fb);
  return true;
}

void RunPlot(PlotState& plot, FrameBuffer& fb, const PlotKeys& keys) {
  StartPlot(plot, fb);
  while (PlotKey(plot, fb, keys.read(keys.context, fb))) {
  }
}

}  // namespace quarn
