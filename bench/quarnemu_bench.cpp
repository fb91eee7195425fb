// Loading a load file that fills all of program memory, the status display, and a scripted session
// of display commands, each with its console going nowhere.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "simulator/commands.h"
#include "simulator/loader.h"
#include "simulator/status.h"

namespace {

// 4096 data words: a first record with the load address and ten words, then fourteen to a record.
std::string FullLoadFile() {
  std::string text = "00000FULL    90000";
  char field[8];
  int address = 0;
  for (; address < 10; ++address) {
    std::snprintf(field, sizeof field, "B%04X", address);
    text += field;
  }
  while (address < quarn::kProgramWords) {
    text += '\n';
    for (int i = 0; i < 14 && address < quarn::kProgramWords; ++i, ++address) {
      std::snprintf(field, sizeof field, "B%04X", address);
      text += field;
    }
  }
  return text + '\n';
}

std::unique_ptr<quarn::Emulator> QuietEmulator() {
  auto emu = std::make_unique<quarn::Emulator>();
  quarn::PowerUp(emu->machine);
  emu->console.out = std::fopen("/dev/null", "w");
  return emu;
}

void LoadFullProgram(benchmark::State& state) {
  std::string text = FullLoadFile();
  auto emu = QuietEmulator();
  for (auto _ : state) {
    emu->loadAddress = 0;
    quarn::LoadText(*emu, text);
    benchmark::DoNotOptimize(emu->machine.program[4095]);
  }
  state.SetItemsProcessed(state.iterations() * quarn::kProgramWords);
  std::fclose(emu->console.out);
}
BENCHMARK(LoadFullProgram);

void StatusDisplay(benchmark::State& state) {
  auto emu = QuietEmulator();
  emu->machine.regs.acc = -123456;
  emu->machine.access.stackDepth = 2;
  for (auto _ : state) quarn::ShowStatus(*emu);
  state.SetItemsProcessed(state.iterations());
  std::fclose(emu->console.out);
}
BENCHMARK(StatusDisplay);

void DisplaySession(benchmark::State& state) {
  std::string script = "0\n";
  for (int i = 0; i < 100; ++i) script += "ST\nRAMH\n0\nROMH\n100\n";
  script += "Q\n";
  for (auto _ : state) {
    auto emu = std::make_unique<quarn::Emulator>();
    emu->console.in = fmemopen(script.data(), script.size(), "r");
    emu->console.out = std::fopen("/dev/null", "w");
    quarn::RunSession(*emu);
    std::fclose(emu->console.in);
    std::fclose(emu->console.out);
  }
  state.SetItemsProcessed(state.iterations() * 300);  // commands
}
BENCHMARK(DisplaySession);

}  // namespace
