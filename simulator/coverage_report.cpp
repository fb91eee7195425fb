// The coverage report as an lcov tracefile: per source file of the debug information its
// functions (FN, FNDA), the conditional branches taken and not taken (BRDA), and every line that
// made a program word with the times it ran (DA). A line's count is that of its word that ran most
// (a branch's second word never runs itself; a macro call's line has all its expansion's words).
#include <cinttypes>
#include <map>
#include <set>

#include "core/decode.h"
#include "simulator/execution_report.h"

namespace quarn {

namespace {

// A branch to itself, the usual end of a program, stops the run before it completes, yet it ran.
uint64_t TimesRun(const AddressCounts& here) {
  return here.instructions != 0 ? here.instructions : (here.cycles != 0 ? 1 : 0);
}

struct Branch {
  uint64_t ran = 0, taken = 0;
};

struct FileCoverage {
  std::map<int, uint64_t> lines;                 // line, times run
  std::map<int, std::vector<Branch>> branches;   // line, its conditional branches in address order
  std::map<int, std::pair<std::string, uint64_t>> functions;  // line, name and times entered
};

}  // namespace

std::string CoverageTracefile(const ExecutionCounts& counts, const SourceView& source) {
  std::map<std::string, FileCoverage> files;
  for (const debug_info::WordPlace& word : source.lookup.words) {
    if (!HoldsCode(word.word->section)) continue;
    std::optional<SourcePlace> place = SourceOf(source, word.address);
    if (!place) continue;
    FileCoverage& file = files[place->file];
    const AddressCounts& here = counts.addresses[word.address & kProgramLast];
    uint64_t& line = file.lines[place->line];
    line = std::max(line, TimesRun(here));
    if (IsConditionalBranch(DecodeOperation(word.word->value)))
      file.branches[place->line].push_back({here.instructions, here.taken});
  }
  for (const FunctionStart& function : FunctionStarts(counts, source)) {
    std::optional<SourcePlace> place = SourceOf(source, function.address);
    if (!place || !files.count(place->file)) continue;
    files[place->file].functions.emplace(
        place->line, std::make_pair(function.name, counts.addresses[function.address & kProgramLast].instructions));
  }
  std::string out;
  for (const auto& [name, file] : files) {
    out += "TN:\nSF:" + name + "\n";
    int hit = 0;
    for (const auto& [line, function] : file.functions) out += "FN:" + std::to_string(line) + "," + function.first + "\n";
    for (const auto& [line, function] : file.functions) {
      out += "FNDA:" + std::to_string(function.second) + "," + function.first + "\n";
      hit += function.second != 0;
    }
    out += "FNF:" + std::to_string(file.functions.size()) + "\nFNH:" + std::to_string(hit) + "\n";
    int branches = 0, taken = 0;
    for (const auto& [line, list] : file.branches) {
      for (std::size_t block = 0; block < list.size(); ++block) {
        const Branch& b = list[block];
        const std::string prefix = "BRDA:" + std::to_string(line) + "," + std::to_string(block) + ",";
        // A branch that never ran has neither way counted: "-" as lcov writes it.
        const std::string ways[2] = {b.ran ? std::to_string(b.taken) : "-", b.ran ? std::to_string(b.ran - b.taken) : "-"};
        for (int way = 0; way < 2; ++way) {
          out += prefix + std::to_string(way) + "," + ways[way] + "\n";
          branches += 1;
          taken += b.ran && (way == 0 ? b.taken : b.ran - b.taken) != 0;
        }
      }
    }
    out += "BRF:" + std::to_string(branches) + "\nBRH:" + std::to_string(taken) + "\n";
    int lines = 0, linesHit = 0;
    for (const auto& [line, times] : file.lines) {
      out += "DA:" + std::to_string(line) + "," + std::to_string(times) + "\n";
      lines += 1;
      linesHit += times != 0;
    }
    out += "LF:" + std::to_string(lines) + "\nLH:" + std::to_string(linesHit) + "\nend_of_record\n";
  }
  return out;
}

}  // namespace quarn
