// TR, DT and STR: the trace ring shown oldest sample first, on the console or into the trace file.
#include "simulator/trace.h"

#include <functional>
#include <string>

#include "simulator/dialogue.h"
#include "simulator/journal.h"
#include "simulator/messages.h"

namespace quarn {
namespace {

using LineSink = std::function<void(std::string_view)>;

std::string SampleLine(const TraceSample& sample) {
  std::string line = "PC=";
  line += HexField(sample.pc & 0xFFF, 4);
  line += "    ACC=";
  line += HexField(sample.acc, 8);
  line += "    AR0=";
  line += HexField(sample.ar0 & 0xFFFF, 4);
  line += "    AR1=";
  line += HexField(sample.ar1 & 0xFFFF, 4);
  return line;
}

// The samples since the count was last restarted, oldest first; once more were taken than the ring
// holds, the whole ring from the slot written next.
// With names known, each sample also says where its instruction stands in the source.
void WriteListing(const Trace& trace, const SourceView& view, const LineSink& write) {
  write("");
  int next = trace.nextSlot >= 1 && trace.nextSlot <= kTraceSlots ? trace.nextSlot : 1;
  int count = trace.count;
  if (count > kTraceSlots) {
    write(">>> TRACE BUFFER HAS WRAPPED MORE THAN 256 SAMPLES   <<<");
    write("");
    count = kTraceSlots;
  }
  int slot = next - count;
  if (slot < 1) slot += kTraceSlots;
  for (int i = 0; i < count; ++i) {
    const TraceSample& sample = trace.samples[static_cast<std::size_t>(slot - 1)];
    if (HasNames(view)) {
      write(SampleLine(sample) + "  " + PlaceText(view, static_cast<std::uint16_t>(sample.pc & 0xFFF)));
    } else {
      write(SampleLine(sample));
    }
    slot = slot == kTraceSlots ? 1 : slot + 1;
  }
}

// A new trace file replaces the one in use only once it could be created.
bool OpenTraceFile(Emulator& emu, std::string_view name) {
  OutputFile created;
  IoError error;
  if (name.empty() || !CreateOutput(created, name, error)) {
    ShowMessage(emu, SimulatorMessage::FileNotCreated,
                {"TRACE BUFFER FILE", name.empty() ? "no name given" : IoErrorText(error)});
    return false;
  }
  CommitRecord(emu, emu.traceFile, "TRACE BUFFER FILE");
  emu.traceFile = std::move(created);
  return true;
}

}  // namespace

void TraceCommand(Emulator& emu) {
  Trace& trace = emu.machine.trace;
  trace.on = trace.on ? 0 : 1;
  Show(emu, "");
  Show(emu, trace.on ? "TRACE MODE IS ON" : "TRACE MODE IS OFF");
}

void DisplayTraceCommand(Emulator& emu) {
  emu.traceRestart = true;
  WriteListing(emu.machine.trace, emu.source, [&emu](std::string_view line) { Show(emu, line); });
}

void SaveTraceCommand(Emulator& emu) {
  Show(emu, "");
  if (emu.traceFile.stream == nullptr) {
    Show(emu, "ENTER TRACE BUFFER FILE NAME - NONE EXISTS");
    std::optional<std::string> name = ReadFileName(emu, false);
    if (!name || !OpenTraceFile(emu, *name)) return;
  } else {
    Show(emu, "TRACE BUFFER FILE ALREADY EXISTS");
    Show(emu, "ENTER NEW NAME");
    std::optional<std::string> name = ReadFileName(emu, false);
    if (!name) return;
    // A blank name goes on writing after the listings already in the file.
    if (!name->empty() && !OpenTraceFile(emu, *name)) return;
  }
  emu.traceRestart = true;
  // The file keeps the blank that leads every line written for the console's carriage control.
  std::FILE* stream = emu.traceFile.stream;
  WriteListing(emu.machine.trace, emu.source, [stream](std::string_view line) {
    std::fputc(' ', stream);
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
  });
}

void CloseTraceFile(Emulator& emu) { CommitRecord(emu, emu.traceFile, "TRACE BUFFER FILE"); }

}  // namespace quarn
