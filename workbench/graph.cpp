#include "workbench/graph.h"

#include <memory>

#include "pc/graphics_window.h"
#include "pc/keys.h"
#include "workbench/frame.h"
#include "workbench/hex_entry.h"
#include "workbench/memory_view.h"
#include "workbench/board_interface.h"
#include "workbench/plot.h"

namespace quarn {

namespace {

constexpr int kKeyPollMilliseconds = 100;
// How long each look at the window lasts before the terminal is looked at again.
constexpr int kWindowLookMilliseconds = 20;
constexpr int kEscape = 27;

// The plot's keys come from its window and from the terminal alike, whichever the user types
// into; the end of the terminal's input leaves the plot.
int PlotWindowOrTerminalKey(void* context, const FrameBuffer& fb) {
  Desk& desk = *static_cast<Desk*>(context);
  ShowFrame(desk.graphics, fb);
  for (;;) {
    const int code = PollGraphicsKey(desk.graphics, fb, kWindowLookMilliseconds);
    if (code != kNoGraphicsKey) return code;
    if (KeyWaiting(desk)) {
      const int key = ReadKey(desk);
      return key == kEndOfInput ? kEscape : key;
    }
    if (InputEnded(desk)) return kEscape;
  }
}

// Without a display the reason stays in the status pane until a key is waiting; that key is left
// for the Memory menu.
void ReportNoGraphics(Desk& desk, GraphicsResult result) {
  GoTo(desk.screen, 1, 1);
  WriteLine(desk, GraphicsErrorText(result));
  while (!KeyWaiting(desk, kKeyPollMilliseconds) && !InputEnded(desk)) {
  }
}

}  // namespace

void GraphMemory(Desk& desk) {
  OpenPane(desk, kStatusPane);
  Write(desk, " Enter adress begin (0800):");
  GoTo(desk.screen, 7, 2);
  desk.memoryAddress = ReadHexWord(desk, kPlotDefaultAddress);
  OpenPane(desk, kStatusPane);
  ShowScreen(desk);  // the prompt and the cursor go before the window comes

  const GraphicsResult result = OpenGraphicsWindow(desk.graphics);
  if (result != GraphicsResult::kOk) {
    ReportNoGraphics(desk, result);
  } else {
    // The board is stopped throughout, so its memory is read once.
    auto plot = std::make_unique<PlotState>();
    for (int a = 0; a < kPlotMemoryWords; ++a) plot->samples[a] = static_cast<int16_t>(PeekBoard(desk, a));
    plot->firstSample = desk.memoryAddress;
    if (desk.plotFrame == nullptr) desk.plotFrame = std::make_unique<FrameBuffer>();
    RunPlot(*plot, *desk.plotFrame, {PlotWindowOrTerminalKey, &desk});
    CloseGraphicsWindow(desk.graphics);
    // Whatever reached the terminal as the plot ended was meant for the plot, not the menu.
    if (desk.terminal != nullptr) DiscardTypedKeys(desk.keys);
  }
  DrawFrame(desk);
  desk.memoryAddress = 0;
  DrawMemoryView(desk, 0);
}

}  // namespace quarn
