// Loading a load file that fills all of program memory, the status display, a scripted session
// of display commands, and a program moving words from an input port file to an output port file,
// each with its console going nowhere.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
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

// One whole session on `script`, its screen going nowhere; with `names`, debug information is on.
void PlaySession(std::FILE* script, const quarn::SourceView* names = nullptr) {
  auto emu = std::make_unique<quarn::Emulator>();
  if (names != nullptr) {
    emu->source = *names;
    emu->source.lookup = quarn::debug_info::BuildLookup(emu->source.info);
  }
  emu->console.in = script;
  emu->console.out = std::fopen("/dev/null", "w");
  quarn::RunSession(*emu);
  std::fclose(emu->console.in);
  std::fclose(emu->console.out);
}

void DisplaySession(benchmark::State& state) {
  std::string script = "0\n";
  for (int i = 0; i < 100; ++i) script += "ST\nRAMH\n0\nROMH\n100\n";
  script += "Q\n";
  for (auto _ : state) PlaySession(fmemopen(script.data(), script.size(), "r"));
  state.SetItemsProcessed(state.iterations() * 300);  // commands
}
BENCHMARK(DisplaySession);

// 100,000 commands, ST and RAMH in turn, read from a file and shown on /dev/null, as a scripted
// run `quarnemu <script >screen` meets them.
void StatusSession(benchmark::State& state) {
  char path[] = "/tmp/quarnemu-script-XXXXXX";
  int descriptor = mkstemp(path);
  if (descriptor < 0) {
    state.SkipWithError("no scratch file");
    return;
  }
  std::string script = "0\n";
  for (int i = 0; i < 50000; ++i) script += "ST\nRAMH\n0\n";
  script += "Q\n";
  if (write(descriptor, script.data(), script.size()) != static_cast<ssize_t>(script.size())) {
    state.SkipWithError("script not written");
    return;
  }
  close(descriptor);
  for (auto _ : state) PlaySession(std::fopen(path, "r"));
  state.SetItemsProcessed(state.iterations() * 100000);  // commands
  unlink(path);
}
BENCHMARK(StatusSession)->Unit(benchmark::kMillisecond);

// IN >10,PA0 / OUT >10,PA1 / B 0 through NB's largest count: 349,525 words in and out per session,
// from a 4096-line input file read round and round; names/1 has labels known, which the run must
// not pay for.
void PortFileLoop(benchmark::State& state) {
  char pattern[] = "/tmp/quarnemu-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  std::string folder = pattern;
  std::string input;
  for (int i = 0; i < 4096; ++i) {
    char line[8];
    std::snprintf(line, sizeof line, "%04X\n", i);
    input += line;
  }
  if (std::FILE* file = std::fopen((folder + "/in.txt").c_str(), "wb")) {
    std::fwrite(input.data(), 1, input.size(), file);
    std::fclose(file);
  }
  std::string script = "0\nROM\n0\n4010\n\n4910\n\nF900\n\n0\n\nQ\nSI\n0\n" + folder + "/in.txt\nSO\n1\n" + folder +
                       "/out.txt\nNB\nFFFFF\nR\nQ\n";
  constexpr int64_t kWords = 0xFFFFF / 3;
  // With names: a label on each word of the loop, as the load file's symbols would give them.
  quarn::SourceView names;
  for (const char* name : {"INPUT", "OUTPUT", "AGAIN"})
    names.info.globals.push_back({name, quarn::debug_info::SymbolKind::Global,
                                  {quarn::debug_info::SectionKind::Program, {}},
                                  static_cast<std::uint16_t>(names.info.globals.size()), 0, 0});
  names.info.linked = true;
  const quarn::SourceView* withNames = state.range(0) != 0 ? &names : nullptr;
  for (auto _ : state) PlaySession(fmemopen(script.data(), script.size(), "r"), withNames);
  state.SetItemsProcessed(state.iterations() * kWords);
  std::filesystem::remove_all(folder);
}
BENCHMARK(PortFileLoop)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->ArgName("names");

}  // namespace
