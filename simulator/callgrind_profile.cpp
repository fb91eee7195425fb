// The profile in the callgrind format: the events Cycles and Instructions per instruction address
// and source line, grouped by function, then each function's calls with their inclusive cost at
// the call site. Self costs add up to the totals, which are the cycles and instructions the
// session's runs counted.
#include <cinttypes>
#include <cstdio>
#include <map>

#include "platform/program.h"
#include "simulator/execution_report.h"

namespace quarn {

namespace {

// Without debug information an address has no file and line 0.
constexpr std::string_view kUnknownFile = "???";

struct Place {
  std::string file;
  int line = 0;
};

Place PlaceOf(const SourceView& source, uint16_t address) {
  std::optional<SourcePlace> place = SourceOf(source, address);
  return place ? Place{place->file, place->line} : Place{std::string(kUnknownFile), 0};
}

void Append(std::string& out, const char* format, auto... values) {
  char line[512];
  const int length = std::snprintf(line, sizeof line, format, values...);
  if (length > 0) out.append(line, std::min(static_cast<std::size_t>(length), sizeof line - 1));
}

// File and function names are written once with a number and referred to by it afterwards.
struct Names {
  std::map<std::string, int> files, functions;
  std::string Of(std::map<std::string, int>& table, const std::string& name) {
    auto [entry, added] = table.emplace(name, static_cast<int>(table.size()) + 1);
    return "(" + std::to_string(entry->second) + ")" + (added ? " " + name : "");
  }
};

}  // namespace

std::string CallgrindProfile(const ExecutionCounts& counts, const SourceView& source) {
  const std::vector<FunctionStart> functions = FunctionStarts(counts, source);
  const auto calls = CallsSoFar(counts);
  std::string out = "# callgrind format\nversion: 1\ncreator: quarnemu " + std::string(kKitVersion) +
                    "\npositions: instr line\nevents: Cycles Instructions\n";
  Append(out, "summary: %" PRIu64 " %" PRIu64 "\n\n", counts.totalCycles, counts.totalInstructions);
  Names names;
  const FunctionStart* current = nullptr;
  std::string currentFile;
  // The calls made from a function are written after its own costs.
  const auto writeCalls = [&](const FunctionStart* caller) {
    if (caller == nullptr) return;
    for (const auto& [call, cost] : calls) {
      const uint16_t site = static_cast<uint16_t>(call.first), callee = static_cast<uint16_t>(call.second);
      if (FunctionOf(functions, site) != caller) continue;
      const FunctionStart* target = FunctionOf(functions, callee);
      const Place sitePlace = PlaceOf(source, site), targetPlace = PlaceOf(source, callee);
      if (sitePlace.file != currentFile) {
        out += "fl=" + names.Of(names.files, sitePlace.file) + "\n";
        out += "fn=" + names.Of(names.functions, caller->name) + "\n";
        currentFile = sitePlace.file;
      }
      out += "cfl=" + names.Of(names.files, targetPlace.file) + "\n";
      out += "cfn=" + names.Of(names.functions, target != nullptr ? target->name : "???") + "\n";
      Append(out, "calls=%" PRIu64 " 0x%X %d\n", cost.calls, callee, targetPlace.line);
      Append(out, "0x%X %d %" PRIu64 " %" PRIu64 "\n", site, sitePlace.line, cost.cycles, cost.instructions);
    }
  };
  for (int address = 0; address < kProgramWords; ++address) {
    const AddressCounts& here = counts.addresses[static_cast<std::size_t>(address)];
    if (here.cycles == 0 && here.instructions == 0) continue;
    const FunctionStart* function = FunctionOf(functions, static_cast<uint16_t>(address));
    const Place place = PlaceOf(source, static_cast<uint16_t>(address));
    if (function != current) {
      writeCalls(current);
      current = function;
      currentFile.clear();
    }
    if (place.file != currentFile) {
      out += "fl=" + names.Of(names.files, place.file) + "\n";
      out += "fn=" + names.Of(names.functions, function != nullptr ? function->name : "???") + "\n";
      currentFile = place.file;
    }
    Append(out, "0x%X %d %" PRIu64 " %" PRIu64 "\n", address, place.line, here.cycles, here.instructions);
  }
  writeCalls(current);
  Append(out, "\ntotals: %" PRIu64 " %" PRIu64 "\n", counts.totalCycles, counts.totalInstructions);
  return out;
}

}  // namespace quarn
