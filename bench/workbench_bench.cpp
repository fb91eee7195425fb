// The home screen's scrolling as the user feels it: a thousand Down keys, each redrawing the memory
// view in the cell buffer; the figure per key is the time divided by the keys. Beside it, how fast
// the software board runs a counted wait loop, in simulated instructions per host second.
#include <benchmark/benchmark.h>

#include <memory>

#include "board/card.h"
#include "pc/keys.h"
#include "workbench/desk.h"
#include "workbench/frame.h"
#include "workbench/memory_view.h"
#include "workbench/workbench.h"

namespace {

using namespace quarn;

constexpr int kKeys = 1000;

void ThousandDownKeys(benchmark::State& state) {
  auto desk = std::make_unique<Desk>();
  PrepareDesk(*desk);
  DrawFrame(*desk);
  DrawMemoryView(*desk, 0);
  for (auto _ : state) {
    for (int key = 0; key < kKeys; ++key) QueueExtended(desk->keys, kKeyDown);
    desk->keys.waiting.push_back(kKeyEnter);
    HomeScreen(*desk);
    benchmark::DoNotOptimize(desk->screen.cells.data());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
  state.counters["per_key"] = benchmark::Counter(static_cast<double>(state.iterations() * kKeys),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ThousandDownKeys)->Unit(benchmark::kMillisecond);

// LARK AR0,255 then an endless round of BANZ to itself and a branch back: the counted wait
// loop that board programs use for their delays.
void BoardSlices(benchmark::State& state) {
  auto board = std::make_unique<Board>();
  PcBus bus;
  PowerUpBus(bus);
  PowerUpBoard(*board);
  PlugBoard(bus, *board);
  const uint16_t program[] = {0x70FF, 0xF400, 0x0001, 0xF900, 0x0000};
  for (uint32_t address = 0; address < 5; ++address) WriteBoardWord(*board, address, program[address]);
  outb(bus, kClearHoldPort, 0);
  outb(bus, kClearResetPort, 0);
  constexpr int64_t kSlice = 50000;
  for (auto _ : state) AdvanceBoard(bus, *board, kSlice);
  state.SetItemsProcessed(state.iterations() * kSlice);
}
BENCHMARK(BoardSlices);

}  // namespace
