// What the linker writes into its map besides the tables: the numbered messages with their effect
// on the run, the abnormal end, the heap checks, and the map's lines and pages.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "linker/link.h"
#include "platform/clock.h"
#include "platform/number_text.h"

namespace quarn {

namespace {

// What follows a message's text: "." and the line end, a file or member name first, the file
// status in hexadecimal first, or a second line of text.
enum class Continuation : std::uint8_t { None, Name, Status, BeforeOverlay };

// Warning: the run goes on. Error: the run goes on, but what it links is not what the control file
// asked for (a module left out, an address space overflowed), so the exit status says so. Fatal:
// pass 2 will not run. Abort: the line ends and the run with it. Damaged: the line ends and the
// internal check follows, which ends the run.
enum class Effect : std::uint8_t { Warning, Error, Fatal, Abort, Damaged };

struct MessageRow {
  Message code;
  std::string_view text;
  Continuation continuation;
  Effect effect;
};

constexpr std::string_view kDamaged = "THE INPUT OBJECT MODULE HAS BEEN DAMAGED";
constexpr std::string_view kTooMany = "TOO MANY SYMBOLS HAVE BEEN DEFINED.";
constexpr std::string_view kTaskFirst = "TASK OR PHASE 0 MUST BE DEFINED ";

constexpr MessageRow kInternalRow = {Message::InternalCheck,
                                     "FATAL ERROR DETECTED -- * LINKER ABORTING *",
                                     Continuation::None, Effect::Abort};

// A code without a row is a consistency check and prints the internal row's text.
constexpr MessageRow kMessages[] = {
    {Message::PhaseLevelExpected, "PHASE LEVEL EXPECTED", Continuation::None, Effect::Warning},
    {Message::InvalidPhaseLevel, "INVALID LEVEL FOR PHASE", Continuation::None, Effect::Warning},
    {Message::PhaseNameTruncated, "PHASE NAME TRUNCATED", Continuation::None, Effect::Warning},
    {Message::TaskNameTruncated, "PHASE NAME TRUNCATED", Continuation::None, Effect::Warning},
    {Message::EntryNameTruncated, "ENTRY NAME TRUNCATED", Continuation::None, Effect::Warning},
    {Message::MemberNameTruncated, "MEMBER NAME TRUNCATED", Continuation::None, Effect::Warning},
    {Message::CommonNameTruncated, "COMMON NAME TRUNCATED", Continuation::None, Effect::Warning},
    {Message::CommonOriginRedefined, "ATTEMPT TO REDEFINE COMMON ORIGIN", Continuation::None,
     Effect::Warning},
    {Message::ReplacementTooLong, "MEMBER NAME TOO LONG", Continuation::None, Effect::Warning},
    {Message::MemberNameTooLong, "MEMBER NAME TOO LONG", Continuation::None, Effect::Warning},
    {Message::ParenthesisExpected, "'(' EXPECTED", Continuation::None, Effect::Warning},
    {Message::ProcedureNameTruncated, "PROCEDURE NAME TRUNCATED", Continuation::None,
     Effect::Warning},
    {Message::ProcedureAfterTask, "TASK OR PHASE 0 IS ALREADY DEFINED", Continuation::None,
     Effect::Warning},
    {Message::TaskNameDiffers, "TASK OR PHASE 0 IS ALREADY DEFINED", Continuation::None,
     Effect::Warning},
    {Message::AllocateWithoutPhase, "NO PHASE IS DEFINED", Continuation::None, Effect::Warning},
    {Message::IncludeWithoutPhase, "NO PHASE IS DEFINED", Continuation::None, Effect::Error},
    {Message::CommonOriginAlreadySet, "COMMON ORIGIN HAS ALREADY BEEN SET", Continuation::None,
     Effect::Warning},
    {Message::NoTaskPhase, "NO TASK PHASE IS DEFINED", Continuation::None, Effect::Warning},
    {Message::IncludeListError, "ERROR IN INCLUDE ARGUMENT LIST", Continuation::None,
     Effect::Error},
    {Message::NothingEstablished, "NO PROCEDURE, TASK, OR PHASE IS ESTABLISHED",
     Continuation::None, Effect::Warning},
    {Message::AddressSpaceOverflow, "ADDRESS SPACE HAS OVERFLOWED IN THIS MODULE",
     Continuation::None, Effect::Error},
    {Message::TooManySymbols, kTooMany, Continuation::None, Effect::Abort},
    {Message::TooManySections, kTooMany, Continuation::None, Effect::Abort},
    {Message::TooManySegments, kTooMany, Continuation::None, Effect::Abort},
    {Message::TooManyRegions, kTooMany, Continuation::None, Effect::Abort},
    {Message::UnrecognizedCommand, "UNRECOGNIZED COMMAND", Continuation::None, Effect::Error},
    {Message::PrematureEnd, "PREMATURE END OF CONTROL FILE", Continuation::None, Effect::Fatal},
    {Message::UnrecognizedFormat, "UNRECOGNIZED FORMAT", Continuation::None, Effect::Warning},
    {Message::FirstPhaseDefined, "FIRST PHASE HAS ALREADY BEEN DEFINED", Continuation::None,
     Effect::Warning},
    {Message::InvalidLinesPerPage, "INVALID VALUE FOR LINES PER PAGE", Continuation::None,
     Effect::Warning},
    {Message::TooFewLinesPerPage, "MINIMUM NUMBER OF LINES PER PAGE IS 16", Continuation::None,
     Effect::Warning},
    {Message::ProgramTooLong, "PROGRAM LENGTH EXCEEDS >10000 BYTES", Continuation::None,
     Effect::Error},
    {Message::AlignmentRange, "ALIGNMENT VALUE MUST BE IN THE RANGE 0..15", Continuation::None,
     Effect::Warning},
    {Message::AutocallCycles, "INTERNAL LINKER ERROR IN AUTOCALL", Continuation::None,
     Effect::Error},
    {Message::CantOpenFile, "CAN'T OPEN FILE", Continuation::Name, Effect::Error},
    {Message::CantIncludeMember, "CAN'T INCLUDE MEMBER", Continuation::Name, Effect::Error},
    {Message::OverwrittenSegments, "OVERWRITTEN SEGMENTS IN MODULE", Continuation::Name,
     Effect::Error},
    {Message::FileStatus, "PC ERROR >", Continuation::Status, Effect::Error},
    {Message::CommonOriginUndefined, "COMMON ORIGIN WAS NOT DEFINED", Continuation::None,
     Effect::Damaged},
    {Message::DirectoryUnended, kDamaged, Continuation::None, Effect::Damaged},
    {Message::DirectoryRecord, kDamaged, Continuation::None, Effect::Damaged},
    {Message::DirectoryStart, kDamaged, Continuation::None, Effect::Damaged},
    {Message::ForcedLoadWord, kDamaged, Continuation::None, Effect::Damaged},
    {Message::DamagedModule, kDamaged, Continuation::None, Effect::Damaged},
    {Message::OverlayBeforeTask, kTaskFirst, Continuation::BeforeOverlay, Effect::Damaged},
    {Message::PhaseBeforeTask, kTaskFirst, Continuation::BeforeOverlay, Effect::Damaged},
};

const MessageRow& RowFor(Message code) {
  for (const MessageRow& row : kMessages)
    if (row.code == code) return row;
  return kInternalRow;
}

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

void BuildPageHeader(Linker& ln) {
  DateTime now = CurrentDateTime();
  ln.linkDate = TwoDigits(now.month) + "/" + TwoDigits(now.day) + "/" + TwoDigits(now.year);
  ln.linkTime = TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
  std::string header(74, ' ');
  header.replace(0, kLinkerBanner.size(), kLinkerBanner);
  header.replace(39, 8, ln.linkDate);
  header.replace(49, 8, ln.linkTime);
  header.replace(70, 4, "PAGE");
  ln.pageHeader = header;
}

void MapPageHeader(Linker& ln) {
  char number[16];
  std::snprintf(number, sizeof number, "%4d", ln.page);
  MapText(ln, ln.pageHeader);
  MapText(ln, number);
  MapNewLine(ln);
}

}  // namespace

void WriteMapRaw(Linker& ln, std::string_view text) {
  if (ln.map != nullptr) std::fwrite(text.data(), 1, text.size(), ln.map);
}

void FreeBlock::operator()(void* block) const { std::free(block); }

bool NextSourceLine(LineSource& source, std::string_view& line) {
  bool read = source.file != nullptr ? NextLine(*source.file, line) : NextLineOf(source.memory, line);
  if (read) ++source.lineNumber;
  return read;
}

std::string Padded(std::string_view text, std::size_t width) {
  std::string result(text.substr(0, width));
  result.resize(width, ' ');
  return result;
}

std::string RightAligned(std::string_view text, int width) {
  std::string result;
  AppendRightAligned(result, text, static_cast<std::size_t>(std::max(width, 0)));
  return result;
}

std::string Hex4(unsigned value) { return HexText(value, 4); }

// The signed arithmetic is the rule: a counter of 0 rounds up to a whole step, not to 0.
std::uint16_t RoundUp(std::uint16_t counter, int exponent) {
  if (exponent <= 0) return counter;
  int power = 1 << exponent;
  int value = static_cast<std::int16_t>(counter);
  return static_cast<std::uint16_t>(power * ((value - 1) / power + 1));
}

// ---- Map lines and paging ----

void MapText(Linker& ln, std::string_view text) { ln.mapLine.append(text); }

void MapNewLine(Linker& ln) {
  ln.mapLine.push_back('\n');
  WriteMapRaw(ln, ln.mapLine);
  ln.mapLine.clear();
  ln.line += 1;
  MapNeedLines(ln, 1);
}

void MapNeedLines(Linker& ln, int count) {
  if (ln.line + count > ln.linesPerPage) MapNewPage(ln);
}

void MapNewPage(Linker& ln) {
  if (ln.line == 1) return;
  // Text already on the line belongs to the page it began on; the header must not run into it.
  if (!ln.mapLine.empty()) {
    ln.mapLine.push_back('\n');
    WriteMapRaw(ln, ln.mapLine);
    ln.mapLine.clear();
  }
  ln.mapLine.push_back('\f');
  ln.line = 0;
  ln.page += 1;
  MapPageHeader(ln);
}

void MapSkipLines(Linker& ln, int count) {
  MapNeedLines(ln, count);
  // Only blank lines are held back at the top of a page; a line with text on it still ends.
  if (ln.line == 1 && ln.mapLine.empty()) return;
  for (int i = 0; i < count; ++i) MapNewLine(ln);
}

void MapLine(Linker& ln, std::string_view text) {
  MapText(ln, text);
  MapNewLine(ln);
}

// ---- Messages ----

void AbortLink(Linker& ln) {
  if (ln.aborted) return;
  if (ln.console != nullptr) WriteLine(*ln.console, kAbnormalEnd);
  // The map keeps what was written before; the pending part of a line goes out with the text.
  ln.mapLine.append(kAbnormalEnd);
  ln.mapLine.push_back('\n');
  WriteMapRaw(ln, ln.mapLine);
  ln.mapLine.clear();
  ln.aborted = true;
}

void StartMessageLine(Linker& ln) {
  ln.messageCount += 1;
  MapText(ln, std::to_string(ln.messageCount & 0xFFFF));
  MapText(ln, " ---->");
}

// The message once more, for an editor: the control file's line that was being read, the class,
// and the text with what the map adds to it.
void ReportForEditor(Linker& ln, const MessageRow& row) {
  std::string text(row.text);
  if (row.continuation == Continuation::Name) text += " " + ln.messageName;
  if (row.continuation == Continuation::Status) {
    char status[16];
    std::snprintf(status, sizeof status, "%02X", ln.fileStatus & 0xFFFF);
    text += status;
  }
  if (row.continuation == Continuation::BeforeOverlay) text += " BEFORE OVERLAY";
  std::fprintf(ln.editorDiagnostics, "%s:%u: %s: %s\n", ExistingPath(ln.controlName).c_str(),
               static_cast<unsigned>(ln.control.lineNumber),
               row.effect == Effect::Warning ? "warning" : "error", text.c_str());
}

void ReportMessage(Linker& ln, Message code) {
  if (ln.aborted) return;
  const MessageRow& row = RowFor(code);
  if (row.effect == Effect::Warning) {
    ++ln.warningMessages;
  } else {
    ++ln.errorMessages;
  }
  if (ln.editorDiagnostics != nullptr) ReportForEditor(ln, row);
  StartMessageLine(ln);
  MapText(ln, row.text);
  switch (row.continuation) {
    case Continuation::None:
      break;
    case Continuation::Name:
      if (row.text.size() + ln.messageName.size() > 77) {
        MapNewLine(ln);
      } else {
        MapText(ln, " ");
      }
      MapText(ln, ln.messageName);
      break;
    case Continuation::Status: {
      char status[16];
      std::snprintf(status, sizeof status, "%02X", ln.fileStatus & 0xFFFF);
      MapText(ln, status);
      ln.fileStatus = 0;
      break;
    }
    case Continuation::BeforeOverlay:
      MapNewLine(ln);
      MapText(ln, "BEFORE OVERLAY.");
      break;
  }
  switch (row.effect) {
    case Effect::Fatal:
      ln.fatal = true;
      [[fallthrough]];
    case Effect::Warning:
    case Effect::Error:
      MapText(ln, ".");
      MapNewLine(ln);
      return;
    case Effect::Abort:
      MapNewLine(ln);
      AbortLink(ln);
      return;
    case Effect::Damaged:
      MapNewLine(ln);
      ReportMessage(ln, Message::InternalCheck);
      return;
  }
}

void* AllocateChecked(Linker& ln, long bytes) {
  if (bytes <= 0) {
    MapLine(ln, "****HEAP SIZE REQUESTED INVALID****");
    AbortLink(ln);
    return nullptr;
  }
  void* block = std::calloc(1, static_cast<std::size_t>(bytes));
  if (block == nullptr) {
    MapLine(ln, "****HEAP FULL ERROR****");
    AbortLink(ln);
  }
  return block;
}

// ---- Start and end of pass 1 ----

void InitPass1(Linker& ln) {
  ln.buckets.fill(-1);
  ln.replacementRoom = 10;
  ln.replacements.reset(static_cast<Replacement*>(AllocateChecked(ln, 10 * sizeof(Replacement))));
  BuildPageHeader(ln);
  // The first header has no form feed before it: the map starts with it.
  ln.line = 0;
  MapPageHeader(ln);
  MapText(ln, "COMMAND LIST");
  MapNewLine(ln);
  MapNewLine(ln);
}

void ReleasePass1(Linker& ln) {
  ln.replacements.reset();
  ln.replacementCount = ln.replacementRoom = 0;
}

}  // namespace quarn
