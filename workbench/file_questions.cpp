// The free-space line reads the disk once, so what it shows is what the test compares.
#include "workbench/file_questions.h"

#include <algorithm>

#include "platform/files.h"
#include "pc/keys.h"
#include "workbench/frame.h"
#include "workbench/hex_entry.h"

namespace quarn {

// Puts the file questions to the user and hands the answers back. The signal generator, for one,
// checks the free space, then asks for the name, then for leave to overwrite. The name and
// free-space texts go into the current window, so the caller opens its pane first.
std::string AskFileName(Desk& desk, std::string_view offered) {
  WriteLine(desk, " Enter filename");
  WriteLine(desk, " (" + std::string(offered) + "):");
  GoTo(desk.screen, 2, 3);
  return ReadText(desk, offered);
}

int64_t ShowFreeOnDisk(Desk& desk) {
  const uint64_t free = FreeDiskSpace();
  const int64_t bytes = static_cast<int64_t>(std::min<uint64_t>(free, INT64_MAX));
  const int64_t shown = bytes - 1;
  // With 0x12345 bytes free, shown is 0x12344 and the words written are 0001 and 2344; above 4 GiB
  // the digits stay at FFFFFFFF.
  const uint32_t digits = shown > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(shown);
  WriteAt(desk, 2, 2, "Free on disk : ");
  WriteHexWord(desk, static_cast<uint16_t>(digits >> 16));
  WriteHexWord(desk, static_cast<uint16_t>(digits & 0xFFFF));
  return shown;
}

void ReportDiskFull(Desk& desk) {
  ClearWindow(desk.screen);
  WriteLine(desk, " ");
  Write(desk, "          Disk full");
  Beep(desk);
}

bool OverwriteAllowed(Desk& desk, std::string_view name) {
  if (!FileExists(name)) return true;
  OpenPane(desk, kStatusPane);
  WriteAt(desk, 2, 2, "  Overwrite file ?(Y/N)");
  const int key = ReadKey(desk);
  if (key == 'Y' || key == 'y' || key == kKeyEnter) return true;
  OpenPane(desk, kStatusPane);
  return false;
}

}  // namespace quarn
