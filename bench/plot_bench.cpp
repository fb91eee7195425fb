// The plot as the user feels it: how long a key takes before the next picture can be shown. A
// page key redraws everything (frame, 513 samples, saved cursor pixels, panel); a cursor key puts
// back two lines of pixels, saves and draws two more and rewrites the panel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "pc/graphics.h"
#include "workbench/plot.h"

namespace {

using namespace quarn;

std::unique_ptr<PlotState> SinePlot() {
  auto plot = std::make_unique<PlotState>();
  for (int a = 0; a < kPlotMemoryWords; ++a) plot->samples[a] = static_cast<int16_t>(20000 * std::sin(a / 20.0));
  return plot;
}

void PageKey(benchmark::State& state) {
  auto plot = SinePlot();
  auto fb = std::make_unique<FrameBuffer>();
  StartPlot(*plot, *fb);
  for (auto _ : state) {
    PlotKey(*plot, *fb, 13);
    benchmark::DoNotOptimize(fb->pixels.data());
  }
}
BENCHMARK(PageKey)->Unit(benchmark::kMicrosecond);

void CursorKey(benchmark::State& state) {
  auto plot = SinePlot();
  auto fb = std::make_unique<FrameBuffer>();
  StartPlot(*plot, *fb);
  int key = 0;
  for (auto _ : state) {
    PlotKey(*plot, *fb, (key++ & 1) ? 77 : 75);  // right and left in turn
    benchmark::DoNotOptimize(fb->pixels.data());
  }
}
BENCHMARK(CursorKey)->Unit(benchmark::kMicrosecond);

}  // namespace
