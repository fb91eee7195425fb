// Links a generated program: modules in object files that call each other and a library that the
// autocall searches, writing the full map and the load file. Reports object records read per second, for a growing number of modules, so
// that the cost can be seen to grow with the records.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "linker/link.h"

namespace {

constexpr int kLibraryShare = 6;        // one module in six comes from the library
constexpr int kModulesPerFile = 10;
constexpr int kDataRecords = 20;   // eight words each: 300 modules fit the address space

std::string Record(const std::string& items, const std::string& identifier, int sequence) {
  std::string record = items + "70000F";
  record.resize(72, ' ');
  std::string number = std::to_string(sequence);
  std::string columns = identifier.substr(0, 8 - number.size());
  columns.resize(8 - number.size(), ' ');
  return record + columns + number + "\n";
}

// Names vary in their second and sixth letters, as a program's names do; the symbol table hashes
// on those two.
std::string Name(char kind, int number) {
  std::string name(6, 'X');
  name[0] = kind;
  name[1] = static_cast<char>('A' + number % 26);
  name[2] = static_cast<char>('A' + number / 26 % 26);
  name[3] = static_cast<char>('A' + number / 676 % 26);
  name[5] = static_cast<char>('A' + number * 7 / 26 % 26);
  return name;
}

// Numbered names, as generated code has them: F00001, F00002 and so on share their second
// character and differ in the sixth in ten ways only, which crowds them into few buckets.
std::string NumberedName(char kind, int number) {
  char name[8];
  std::snprintf(name, sizeof name, "%c%05d", kind, number % 100000);
  return name;
}

using NameMaker = std::string (*)(char, int);

// A module defining `self`, calling `calls`, with a body of data and instruction records.
std::string Module(const std::string& self, const std::vector<std::string>& calls, long& records) {
  std::string text;
  int sequence = 0;
  std::string head = "K00A0" + self + "  M0010$DATA 0000" + "50000" + self;
  text += Record(head, self, ++sequence);
  std::string references;
  for (const std::string& call : calls) references += "40000" + call;
  text += Record(references, self, ++sequence);
  for (int r = 0; r < kDataRecords; ++r) {
    std::string items = r == 0 ? "A0000" : "";
    // A program this long is past the reach of 7-bit and 13-bit fields; full-word fields keep
    // the map free of the overflow lines such a program would earn.
    items += "B1234C0010E00000000%0003FFFFB5678T0001B9ABC!00000000FFFF";
    text += Record(items, self, ++sequence);
  }
  std::string end(80, ' ');
  end[0] = ':';
  end.replace(7, self.size(), self);
  end.replace(17, 8, "12-20-26");
  end.replace(27, 8, "10:20:30");
  end.replace(39, 22, "ASMQUARN  PC2.1 84.107");
  text += end.substr(0, 72) + Record("", self, ++sequence).substr(72);
  records += sequence;
  return text;
}

struct Program {
  std::string folder;
  std::string control;
  long records = 0;
};

Program Generate(int modules, NameMaker Name) {
  Program program;
  char pattern[] = "/tmp/quarnbnd-bench-XXXXXX";
  program.folder = mkdtemp(pattern);
  std::filesystem::create_directories(program.folder + "/lib");
  int libraryModules = modules / kLibraryShare;
  int fileModules = modules - libraryModules;
  // Placed at absolute origins, as a program for the simulator is.
  program.control = "LIBRARY lib/\nTASK BENCH\nPROGRAM >0\nDATA >C000\n";
  std::string file;
  int fileNumber = 0;
  std::string includes;
  for (int m = 0; m < fileModules; ++m) {
    std::vector<std::string> calls;
    if (m + 1 < fileModules) calls.push_back(Name('M', m + 1));
    if (libraryModules > 0) calls.push_back(Name('L', m % libraryModules));
    file += Module(Name('M', m), calls, program.records);
    if ((m + 1) % kModulesPerFile == 0 || m + 1 == fileModules) {
      std::string name = "f";
      name += std::to_string(fileNumber++);
      name += ".mpo";
      std::ofstream(program.folder + "/" + name) << file;
      file.clear();
      if (includes.size() + name.size() + 10 > 70) {
        program.control += "INCLUDE " + includes + "\n";
        includes.clear();
      }
      if (!includes.empty()) includes += ',';
      includes += name;
    }
  }
  if (!includes.empty()) program.control += "INCLUDE " + includes + "\n";
  for (int l = 0; l < libraryModules; ++l) {
    std::string name = Name('L', l);
    std::vector<std::string> calls{Name('M', l)};
    std::ofstream(program.folder + "/lib/" + name) << Module(name, calls, program.records);
  }
  program.control += "END\n";
  return program;
}

void LinkProgram(benchmark::State& state, NameMaker names) {
  Program program = Generate(static_cast<int>(state.range(0)), names);
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(program.folder);
  for (auto _ : state) {
    // Both passes: the full map and the load file, each written out.
    std::FILE* map = std::fopen("/dev/null", "w");
    std::FILE* load = std::fopen("/dev/null", "w");
    quarn::Linker ln;
    quarn::LinkControlText(ln, program.control, map, load);
    std::fclose(load);
    std::fclose(map);
    if (ln.messageCount != 0 || ln.aborted) {
      state.SkipWithError("the generated program did not link");
      break;
    }
    benchmark::DoNotOptimize(ln.values);
  }
  std::filesystem::current_path(previous);
  // QUARN_BENCH_KEEP keeps the generated program, with its control file, for a profiler.
  if (std::getenv("QUARN_BENCH_KEEP") == nullptr) {
    std::filesystem::remove_all(program.folder);
  } else {
    std::ofstream(program.folder + "/bench.ctl") << program.control;
  }
  state.SetItemsProcessed(state.iterations() * program.records);
  state.counters["records"] = static_cast<double>(program.records);
}
void LinkGeneratedProgram(benchmark::State& state) { LinkProgram(state, Name); }
BENCHMARK(LinkGeneratedProgram)->Arg(75)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

void LinkNumberedNames(benchmark::State& state) { LinkProgram(state, NumberedName); }
BENCHMARK(LinkNumberedNames)->Arg(75)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
