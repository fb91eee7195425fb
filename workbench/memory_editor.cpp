// Edit offers the next address each time round, so Enter at the address prompt and a value at the
// data prompt edits consecutive words. Load and Save go through the window word by word; addresses
// beyond the board's 4096 words reach the board, which drops them.
#include "workbench/memory_editor.h"

#include <cstdio>
#include <optional>
#include <string>

#include "platform/files.h"
#include "pc/keys.h"
#include "workbench/board_interface.h"
#include "workbench/file_questions.h"
#include "workbench/frame.h"
#include "workbench/hex_entry.h"
#include "workbench/memory_view.h"
#include "workbench/tools.h"

namespace quarn {
namespace {

constexpr uint32_t kLoadEnd = 0x8000;          // a load stops short of this word
constexpr uint64_t kLargestImage = 65536;
constexpr uint32_t kBoardEnd = 0x1000;
constexpr int kRetypeColumn = 17;

// At most one byte more than the largest image is read, which is enough to refuse a larger file.
// An image is a plain file (or the null device): a named pipe would hold the open up for ever.
bool ReadImage(std::string_view name, std::string& image) {
  if (!FileSize(name) && !IsNullDevice(name)) return false;
  std::FILE* file = std::fopen(ExistingPath(name).c_str(), "rb");
  if (file == nullptr) return false;
  image.resize(kLargestImage + 1);
  image.resize(std::fread(image.data(), 1, image.size(), file));
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return !failed;
}

// One Edit prompt's answer: Esc leaves, Enter takes the proposal (only while nothing invalid was
// typed at this prompt), any other key starts a typed hex value. Nothing means Esc.
std::optional<uint16_t> EditAnswer(Desk& desk, int row, uint16_t proposal) {
  bool invalidBefore = false;
  for (;;) {
    const int key = ReadKey(desk);
    if (key == kKeyEsc || key == kEndOfInput) return std::nullopt;
    if (key == 0) continue;
    if (key == kKeyEnter) {
      if (!invalidBefore) return proposal;
      continue;
    }
    WriteCharacter(desk.screen, static_cast<uint8_t>(key));
    const std::string typed = static_cast<char>(key) + ReadLine(desk);
    if (const auto value = HexText(typed)) return static_cast<uint16_t>(*value & 0xFFFF);
    invalidBefore = true;
    GoTo(desk.screen, kRetypeColumn, row);
  }
}

}  // namespace

void EditMemory(Desk& desk) {
  desk.memoryAddress = 0xFFFF;
  for (;;) {
    OpenPane(desk, kStatusPane);
    OpenPane(desk, kStatusPaneTail);
    EnterPane(desk, kStatusPane);
    ShowCursor(desk);
    Write(desk, " Enter adress (");
    WriteHexWord(desk, static_cast<uint16_t>(desk.memoryAddress + 1));
    Write(desk, "): ");
    const auto address = EditAnswer(desk, 1, static_cast<uint16_t>(desk.memoryAddress + 1));
    if (!address) break;
    desk.memoryAddress = *address;
    WriteAt(desk, 1, 2, " Enter data   (");
    WriteHexWord(desk, PeekBoard(desk, desk.memoryAddress));
    Write(desk, "): ");
    const auto value = EditAnswer(desk, 2, PeekBoard(desk, desk.memoryAddress));
    if (!value) break;
    HideCursor(desk);
    PokeBoard(desk, desk.memoryAddress, *value);
    desk.editedPage = desk.memoryAddress & kLastViewStart;
    DrawMemoryView(desk, desk.editedPage);
    SetTextColour(desk.screen, kTextColour);
    SetBackground(desk.screen, kTextBackground);
    EnterPane(desk, kMemoryStatusPane);
  }
  OpenPane(desk, kMemoryStatusPane);
  desk.memoryAddress = desk.editedPage;
}

void LoadMemory(Desk& desk) {
  desk.memoryAddress = 0;
  desk.workFile = BaseName(desk.workFile) + ".dat";
  OpenPane(desk, kMemoryStatusPane);
  desk.memoryFile = AskFileName(desk, desk.workFile);
  ClearWindow(desk.screen);
  Write(desk, " Enter adress (0000):");
  GoTo(desk.screen, 7, 2);
  desk.memoryAddress = ReadHexWord(desk, 0);
  const uint64_t size = FileSize(desk.memoryFile).value_or(0);
  ClearWindow(desk.screen);
  WriteAt(desk, 5, 2, "Size of file : ");
  Write(desk, std::string(1, static_cast<char>('0' + (size >> 16 & 1))));
  WriteHexWord(desk, static_cast<uint16_t>(size - 1));
  std::string image;
  if (!ReadImage(desk.memoryFile, image)) {
    ReportFailure(desk, " Error name or type file");
    return;
  }
  if (image.size() > kLargestImage) {
    WriteAt(desk, 8, 2, "File too large");
    Beep(desk);
    return;
  }
  // A last byte without its partner is the low byte of a word whose high byte is 0.
  uint32_t address = desk.memoryAddress;
  bool pastBoard = false;
  for (size_t at = 0; at < image.size() && address != kLoadEnd; at += 2, ++address) {
    const uint8_t low = static_cast<uint8_t>(image[at]);
    const uint8_t high = at + 1 < image.size() ? static_cast<uint8_t>(image[at + 1]) : 0;
    if (address >= kBoardEnd) pastBoard = true;
    PokeBoard(desk, address, static_cast<uint16_t>(high << 8 | low));
  }
  DrawMemoryView(desk, desk.memoryAddress);
  // Told below the size line, which stays in view.
  EnterPane(desk, kMemoryStatusPane);
  if (image.empty()) {
    WriteAt(desk, 1, 3, " File is empty");
    Beep(desk);
  }
  if (pastBoard) {
    WriteAt(desk, 1, 3, " Past board end 0FFF");
    Beep(desk);
  }
}

void SaveMemory(Desk& desk) {
  OpenPane(desk, kMemoryStatusPane);
  if (ShowFreeOnDisk(desk) < 0xFFF) {
    ReportDiskFull(desk);
    return;
  }
  OpenPane(desk, kStatusPane);
  desk.memoryFile = AskFileName(desk, "signal.dat");
  ClearWindow(desk.screen);
  Write(desk, " Enter adress begin (0000):");
  GoTo(desk.screen, 7, 2);
  desk.memoryAddress = ReadHexWord(desk, 0);
  const uint32_t begin = desk.memoryAddress;
  ClearWindow(desk.screen);
  Write(desk, " Enter adress end (0fff):");
  GoTo(desk.screen, 7, 2);
  const uint32_t end = ReadHexWord(desk, 0xFFF);
  // Answers the user never gave are no reason to write a file.
  if (InputEnded(desk) || !OverwriteAllowed(desk, desk.memoryFile)) return;
  std::string image;
  for (uint32_t address = begin; address <= end; ++address) {
    const uint16_t word = PeekBoard(desk, address);
    image += static_cast<char>(word & 0xFF);
    image += static_cast<char>(word >> 8);
  }
  IoError error;
  if (!WriteWholeFile(desk.memoryFile, image, error, ReaderWait::FailAtOnce)) {
    ReportFailure(desk, " Error file name or type");
    return;
  }
  OpenPane(desk, kStatusPane);
}

}  // namespace quarn
