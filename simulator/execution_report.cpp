// The places the reports name (functions, source files and lines) and the report files' life: made
// at the start, rewritten at stops, put in place at the end.
#include "simulator/execution_report.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

namespace quarn {

namespace {

std::string AddressName(uint16_t address) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", address);
  return text;
}

std::string LabelAt(const SourceView& source, uint16_t address) {
  const debug_info::LabelPlace* label = debug_info::LabelAtOrBefore(source.lookup, address);
  return label != nullptr && label->address == address ? label->symbol->name : AddressName(address);
}

bool IsGlobal(const debug_info::SymbolRecord& symbol) {
  return symbol.kind == debug_info::SymbolKind::Global || symbol.kind == debug_info::SymbolKind::Def;
}

}  // namespace

bool HoldsCode(const debug_info::Section& section) {
  return section.kind == debug_info::SectionKind::Program || section.kind == debug_info::SectionKind::Absolute;
}

std::vector<FunctionStart> FunctionStarts(const ExecutionCounts& counts, const SourceView& source) {
  std::set<uint16_t> starts;
  for (const auto& [call, cost] : CallsSoFar(counts)) starts.insert(static_cast<uint16_t>(call.second));
  for (const debug_info::LabelPlace& label : source.lookup.labels)
    if (IsGlobal(*label.symbol)) starts.insert(label.address);
  // Nor does a function run on from one module's code, or one of its sections, into the next: an
  // interrupt vector in an absolute block would otherwise take in the program after it.
  const debug_info::WordPlace* before = nullptr;
  for (const debug_info::WordPlace& word : source.lookup.words) {
    if (!HoldsCode(word.word->section)) continue;
    if (before == nullptr || word.module != before->module || !(word.word->section == before->word->section))
      starts.insert(word.address);
    before = &word;
  }
  for (int address = 0; address < kProgramWords; ++address) {
    if (counts.addresses[static_cast<std::size_t>(address)].cycles == 0) continue;
    starts.insert(static_cast<uint16_t>(address));
    break;
  }
  std::vector<FunctionStart> functions;
  for (uint16_t address : starts) functions.push_back({address, LabelAt(source, address)});
  return functions;
}

const FunctionStart* FunctionOf(const std::vector<FunctionStart>& functions, uint16_t address) {
  auto after = std::upper_bound(functions.begin(), functions.end(), address,
                                [](uint16_t wanted, const FunctionStart& f) { return wanted < f.address; });
  return after == functions.begin() ? nullptr : &*(after - 1);
}

std::optional<SourcePlace> SourceOf(const SourceView& source, uint16_t address) {
  const debug_info::WordPlace* place = debug_info::WordAt(source.lookup, address);
  if (place == nullptr || place->word->file < 1 ||
      place->word->file > static_cast<int>(place->module->files.size()))
    return std::nullopt;
  std::string file = place->module->files[static_cast<std::size_t>(place->word->file - 1)].name;
  // The tools look for the file itself: from anywhere, when the path is absolute.
  if (FileExists(file)) {
    std::error_code failed;
    std::filesystem::path absolute = std::filesystem::absolute(ExistingPath(file), failed);
    if (!failed) file = absolute.lexically_normal().string();
  }
  return SourcePlace{file, place->word->line};
}

namespace {

// A file written in place (a device, a FIFO) cannot be taken back: it gets the final text only.
bool Rewrite(ReportFile& report, const std::string& text, bool final) {
  std::FILE* stream = report.output.stream;
  if (stream == nullptr) return true;
  const bool inPlace = report.output.scratch.empty();
  if (inPlace && !final) return true;
  if (!inPlace) std::rewind(stream);
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0) return false;
  return inPlace || ftruncate(fileno(stream), static_cast<off_t>(text.size())) == 0;
}

std::string ReportText(const ExecutionReports& reports, const ReportFile& report, const SourceView& source) {
  return &report == &reports.profile ? CallgrindProfile(*reports.counts, source)
                                     : CoverageTracefile(*reports.counts, source);
}

void RewriteAll(ExecutionReports& reports, const SourceView& source, bool final) {
  for (ReportFile* report : {&reports.profile, &reports.coverage})
    if (!report->name.empty()) Rewrite(*report, ReportText(reports, *report, source), final);
  reports.lastWritten = std::chrono::steady_clock::now();
  reports.behind = false;
}

}  // namespace

bool CreateReportFiles(ExecutionReports& reports, IoError& error) {
  for (ReportFile* report : {&reports.profile, &reports.coverage}) {
    if (report->name.empty()) continue;
    report->output.keepOnSignal = true;  // a session ended by a signal keeps its last stop's counts
    if (CreateOutput(report->output, report->name, error)) continue;
    AbandonOutput(reports.profile.output);
    return false;
  }
  reports.counts = std::make_unique<ExecutionCounts>();
  // A session that a signal ends before its first stop leaves reports of nothing run, not empty files.
  RewriteAll(reports, SourceView{}, false);
  return true;
}

void RefreshReportFiles(ExecutionReports& reports, const SourceView& source) {
  if (reports.counts == nullptr) return;
  reports.behind = true;
  if (std::chrono::steady_clock::now() - reports.lastWritten < std::chrono::seconds(1)) return;
  RewriteAll(reports, source, false);
}

void CatchUpReportFiles(ExecutionReports& reports, const SourceView& source) {
  if (reports.counts != nullptr && reports.behind) RewriteAll(reports, source, false);
}

bool CommitReportFiles(ExecutionReports& reports, const SourceView& source, IoError& error) {
  if (reports.counts == nullptr) return true;
  // Each report stands alone: the one that could not be written is named with the reason its own
  // write gave, and the other is still put in place.
  bool committed = true;
  for (ReportFile* report : {&reports.profile, &reports.coverage}) {
    if (report->output.stream == nullptr) continue;
    IoError failure;
    if (!Rewrite(*report, ReportText(reports, *report, source), true)) {
      failure = SystemError(report->name);
      AbandonOutput(report->output);
    } else if (CommitOutput(report->output, failure)) {
      continue;
    }
    if (committed) error = failure;
    committed = false;
  }
  return committed;
}

}  // namespace quarn
