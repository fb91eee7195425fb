// The debugger screen and its items. The image is read from the board every time the screen
// opens, so it always shows what the board holds; editing changes only the image until it ends.
// The monitor is loaded again at every opening, so a program that overwrote it is repaired before
// the next run.
#include "workbench/debugger.h"

#include <array>
#include <string_view>

#include "platform/data_files.h"
#include "platform/files.h"
#include "pc/keys.h"
#include "workbench/board_interface.h"
#include "workbench/frame.h"
#include "workbench/hex_entry.h"
#include "workbench/memory_view.h"
#include "workbench/tools.h"

namespace quarn {

namespace {

constexpr std::string_view kFileError = " Error name or type file";
constexpr std::string_view kMonitorFile = "kordinwb.dat";
constexpr std::string_view kRegisterFile = "kordinwb.qrx";
constexpr std::string_view kBlankLine = "                         ";  // 25 blanks
constexpr int kCursorBackground = kMagenta;
constexpr int kEditEnds = kImagePositions;  // the cursor value that ends editing
constexpr uint16_t kBranch = 0xF900;
constexpr uint16_t kLowestStart = 2;  // words 0 and 1 carry the branch to the monitor
constexpr int kEnter = 13;
constexpr int kEscape = 27;

void FileFailure(Desk& desk) {
  OpenPane(desk, kStatusPane);
  ReportFailure(desk, kFileError);
}

// Both files are plain files: a named pipe in their place would hold the open up for ever.
bool ReadPlainFile(std::string_view name, std::string& bytes) {
  IoError error;
  return FileSize(name).has_value() && ReadWholeFile(name, bytes, error);
}

bool LoadMonitor(Desk& desk) {
  std::string bytes;
  if (!ReadPlainFile(MonitorFileName(desk), bytes)) return false;
  const std::optional<std::vector<uint16_t>> words = MonitorWords(bytes);
  if (!words) return false;
  for (std::size_t i = 0; i < words->size(); ++i) PokeBoard(desk, kMonitorWord + i, (*words)[i]);
  return true;
}

void DrawGrid(Desk& desk, const RegisterImage& image, int cursor) {
  SetTextColour(desk.screen, kLightCyan);
  for (int i = 0; i < kImagePositions; ++i) {
    SetBackground(desk.screen, i == cursor ? kCursorBackground : kBlack);
    GoTo(desk.screen, CellColumn(i), CellRow(i));
    WriteText(desk.screen, CellText(image, i));
  }
  SetBackground(desk.screen, kBlack);
}

// A hex word typed at column 4 of row 22, under the prompt on row 21.
uint16_t TypedWord(Desk& desk, uint16_t fallback) {
  GoTo(desk.screen, 4, 22);
  return ReadHexWord(desk, fallback);
}

void ClearPromptRows(Desk& desk) {
  WriteAt(desk, 3, 21, kBlankLine);
  WriteAt(desk, 3, 22, kBlankLine);
}

uint16_t AtLeastTwo(uint16_t address) { return address < kLowestStart ? kLowestStart : address; }

}  // namespace

std::string MonitorFileName(const Desk& desk) {
  if (FileExists(kMonitorFile)) return std::string(kMonitorFile);
  return KitDataFile(kMonitorFile, desk.tools.programDirectory);
}

void ReadImage(Desk& desk, RegisterImage& image) {
  for (int i = 0; i < kBoardPositions; ++i) image[i] = PeekBoard(desk, kSaveAreaWord + i);
  for (const RegisterSlot& slot : kRegisterSlots) image[slot.position] = PeekBoard(desk, slot.boardWord);
}

void WriteBack(Desk& desk, const RegisterImage& image) {
  for (int i = 0; i < kDataPositions; ++i) PokeBoard(desk, kSaveAreaWord + i, image[i]);
  for (const RegisterSlot& slot : kRegisterSlots)
    PokeBoard(desk, slot.boardWord, slot.writtenBack ? image[slot.position] : 0);
}

bool DebuggerScreen(Desk& desk) {
  if (!LoadMonitor(desk)) {
    FileFailure(desk);
    return false;
  }
  RegisterImage& image = desk.debugger.image;
  ReadImage(desk, image);
  EnterPane(desk, kWholeScreen);
  image[kStatusPosition] |= kStatusShownBits;
  DrawGrid(desk, image, -1);
  return true;
}

void LeaveDebugger(Desk& desk) {
  DrawFrame(desk);
  DrawMemoryView(desk, 0);
}

After DebugListing(Desk& desk) {
  if (desk.workFile.empty()) return After::kStay;
  desk.workFile = BaseName(desk.workFile) + ".lst";
  OpenPane(desk, kWholeScreen);
  RunTool(desk, kEditorProgram, desk.workFile);
  DrawFrame(desk);
  DrawMemoryView(desk, 0);
  return After::kStay;
}

After EditQRX(Desk& desk) {
  RegisterImage& image = desk.debugger.image;
  EnterPane(desk, kWholeScreen);
  int cursor = 0;
  image[kStatusPosition] |= kStatusShownBits;
  while (cursor != kEditEnds) {
    int key;
    do {
      DrawGrid(desk, image, cursor);
      key = ReadKey(desk);
      if (key == kEscape || key == kEndOfInput) {
        cursor = kEditEnds;
        break;
      }
      cursor = MoveEditCursor(cursor, key);
    } while (key != kEnter);
    if (cursor == kEditEnds) break;
    SetBackground(desk.screen, kBlack);
    WriteAt(desk, 3, 21, " Enter new value (" + HexWord(image[cursor]) + ") :");
    const uint16_t word = TypedWord(desk, image[cursor]);
    ClearPromptRows(desk);
    image[cursor] = word;
    ++cursor;
  }
  // Changes reach the board only now, when editing ends.
  WriteBack(desk, image);
  return After::kStay;
}

After LoadQRX(Desk& desk) {
  std::string bytes;
  std::optional<RegisterImage> loaded;
  if (ReadPlainFile(kRegisterFile, bytes)) loaded = RegisterFileImage(bytes);
  if (!loaded) {
    FileFailure(desk);
    return After::kLeave;
  }
  desk.debugger.image = *loaded;
  WriteBack(desk, desk.debugger.image);
  return After::kStay;
}

After SaveQRX(Desk& desk) {
  RegisterImage& image = desk.debugger.image;
  ReadImage(desk, image);
  IoError error;
  if (!WriteWholeFile(kRegisterFile, RegisterFileBytes(image), error, ReaderWait::FailAtOnce)) {
    FileFailure(desk);
    return After::kLeave;
  }
  return After::kStay;
}

After RunQRX(Desk& desk) {
  WriteBack(desk, desk.debugger.image);
  EnterPane(desk, kWholeScreen);
  SetTextColour(desk.screen, kLightCyan);
  SetBackground(desk.screen, kBlack);
  WriteAt(desk, 3, 21, " Enter adres begin (0002):");
  const uint16_t start = AtLeastTwo(TypedWord(desk, kLowestStart));
  WriteAt(desk, 3, 21, " Enter adres stop  (0002):");
  WriteAt(desk, 3, 22, kBlankLine);
  const uint16_t stop = AtLeastTwo(TypedWord(desk, kLowestStart));
  WriteAt(desk, 3, 22, kBlankLine);

  // The reset entry branches to the monitor, which starts the program; a branch at the stop
  // address enters the monitor again, which stores the processor and interrupts.
  const std::array<uint16_t, 2> resetEntry = {PeekBoard(desk, 0), PeekBoard(desk, 1)};
  PokeBoard(desk, 0, kBranch);
  PokeBoard(desk, 1, kMonitorWord);
  PokeBoard(desk, kStartAddressWord, start);
  const std::array<uint16_t, 2> atStop = {PeekBoard(desk, stop), PeekBoard(desk, stop + 1u)};
  PokeBoard(desk, stop, kBranch);
  PokeBoard(desk, stop + 1u, kBreakpointWord);

  desk.boardInterrupted = false;
  WriteAt(desk, 3, 21, " Wait or press any key    ");
  TimedRun(desk);

  PokeBoard(desk, stop, atStop[0]);
  PokeBoard(desk, stop + 1u, atStop[1]);
  PokeBoard(desk, 0, resetEntry[0]);
  PokeBoard(desk, 1, resetEntry[1]);
  return After::kStay;
}

After ZeroQRX(Desk& desk) {
  RegisterImage& image = desk.debugger.image;
  for (int i = 0; i < kBoardPositions; ++i) image[i] = 0;
  WriteBack(desk, image);
  return After::kStay;
}

}  // namespace quarn
