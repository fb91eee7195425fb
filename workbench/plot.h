// The signal plot: a stretch of board memory drawn as a waveform on the graphics screen, a crosshair
// cursor that reads positions and levels, paging, and zooming about the cursor. The drawing and the
// keys work on a frame buffer and a copy of board memory, so that they run the same in a window,
// for a PNG and in tests; the workbench's Memory "Graph" item wraps them with its prompts.
#pragma once

#include <array>
#include <cstdint>

#include "pc/graphics.h"

namespace quarn {

inline constexpr int kPlotMemoryWords = 4096;  // board memory, all of which the plot can show
inline constexpr uint16_t kPlotDefaultAddress = 0x800;  // the upper half of board memory
inline constexpr int kPlotWidth = 512;                   // plot area x 0 to 512
inline constexpr int kPlotLargestZeroLine = 200;

// The plot's numbers are the 16-bit integers they always were: they wrap where those wrapped.
struct PlotState {
  std::array<int16_t, kPlotMemoryWords> samples{};  // board memory, read once: the board stays stopped
  int zeroLine = kPlotLargestZeroLine;  // the plot area is y 0 to 2 * zeroLine
  uint16_t firstSample = kPlotDefaultAddress;  // first sample shown
  uint16_t lastAddress = 0;               // last sample drawn
  int16_t pixelsPerSample = 1;            // 1 to 128
  int16_t magnification = 1;              // vertical, 1 to 4096
  int16_t dx = 1;                         // cursor step and zoom factor across, kept at least 1
  int16_t dy = 1;                         // and up and down
  int16_t x = 256;                        // cursor column and row
  int16_t y = kPlotLargestZeroLine;
  int16_t referenceLevel = kPlotLargestZeroLine;  // in unmagnified pixels
  // Pixels under the cursor's lines: underRow[i] at (i, y) for i 1 to 512, underColumn[i] at (x, i)
  // for i 1 to 2 * zeroLine.
  std::array<uint8_t, kPlotWidth + 1> underRow{};
  std::array<uint8_t, 2 * kPlotLargestZeroLine + 1> underColumn{};
};

// Fresh magnifications and steps, the zero line from the screen's height, then a full redraw.
void StartPlot(PlotState& plot, FrameBuffer& fb);

// Frame, axes, ticks, the curve from firstSample and the panel; the cursor returns to the centre.
void FullRedraw(PlotState& plot, FrameBuffer& fb);

// Acts on one key code as the plot does between two reads; false when the key was Esc.
bool PlotKey(PlotState& plot, FrameBuffer& fb, int code);

// Where the caller's keys come from: a window, or a script in tests. A source that has nothing
// more to give answers Esc.
struct PlotKeys {
  int (*read)(void* context, const FrameBuffer& fb) = nullptr;
  void* context = nullptr;
};

// Starts the plot and acts on keys until Esc.
void RunPlot(PlotState& plot, FrameBuffer& fb, const PlotKeys& keys);

}  // namespace quarn
