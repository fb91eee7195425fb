// --profile and --coverage: what a session's counted runs add up, written when the session ends
// as a profile in the callgrind format and as an lcov tracefile, the formats that
// callgrind_annotate, KCachegrind, lcov and genhtml read. Places come from the debug information
// (source file and line, functions named by their labels); without it a profile has addresses only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/execution_counts.h"
#include "platform/files.h"
#include "simulator/source_view.h"

namespace quarn {

struct ReportFile {
  std::string name;  // as given on the command line; empty when not asked for
  OutputFile output;
};

struct ExecutionReports {
  std::unique_ptr<ExecutionCounts> counts;  // set when either report is asked for
  ReportFile profile;
  ReportFile coverage;
  std::chrono::steady_clock::time_point lastWritten{};
  bool behind = false;  // a stop came since the files were last written
};

// A function of the program: where it starts and the name it goes by.
struct FunctionStart {
  uint16_t address = 0;
  std::string name;
};

// Data and commons hold no instructions: their words are no functions' and no lines to cover.
bool HoldsCode(const debug_info::Section& section);

// Functions start where calls and interrupts went, at every global label of the program, where each
// module's code and each of its sections begins, and at the first address that ran; each is named
// by its label, or by its address.
std::vector<FunctionStart> FunctionStarts(const ExecutionCounts& counts, const SourceView& source);
// The function an address belongs to: the nearest start at or below it; null below them all.
const FunctionStart* FunctionOf(const std::vector<FunctionStart>& functions, uint16_t address);

struct SourcePlace {
  std::string file;  // the source or COPY file, as an absolute path when it exists here
  int line = 0;
};
std::optional<SourcePlace> SourceOf(const SourceView& source, uint16_t address);

std::string CallgrindProfile(const ExecutionCounts& counts, const SourceView& source);
std::string CoverageTracefile(const ExecutionCounts& counts, const SourceView& source);

// The outputs, made at the start of the session; false with `error` when one cannot be made.
bool CreateReportFiles(ExecutionReports& reports, IoError& error);
// At a stop: the files brought up to date, at most once a second, so that a signal that ends the
// session leaves them as of a recent stop.
void RefreshReportFiles(ExecutionReports& reports, const SourceView& source);
// Before the session waits for its next line: the files brought up to its last stop, so that a
// signal during the wait does not leave them as of an earlier one.
void CatchUpReportFiles(ExecutionReports& reports, const SourceView& source);
// At the end of the session: written once more and put in place; false with `error` when that
// failed.
bool CommitReportFiles(ExecutionReports& reports, const SourceView& source, IoError& error);

}  // namespace quarn
