/*
 * Drives one assembler run inside the test process and turns what it leaves behind into plain
 * strings. Assemble returns texts, not paths, so the parsing functions need nothing from the
 * folder it ran in. CodeItems filters what ObjectItems cuts, and ObjectItems depends on ItemLength
 * for every item border. CheckRecords and MaskChecksums locate the checksum field in the same way,
 * from the end of the record backwards.
 */
#include "assembler/tests/harness.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "assembler/assembler.h"
#include "testing/console_capture.h"
#include "testing/scratch_folder.h"

namespace quarn::testing {
namespace {

// A file that cannot be opened reads as an empty string; binary mode keeps line ends as they are.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// Lengths count the tag itself: "B0014" is 5. An unknown tag gives 0, which ends the caller's scan
// of that record.
int ItemLength(char tag) {
  switch (tag) {
    case 'B': case 'C': case 'T': case '9': case 'A': case 'S': case '1': case '2': case '7': return 5;
    case 'N': case 'E': case 'P': case '#': case '%': return 9;
    case 'U': case '4': case 'V': case 'H': case 'G': case '6': case '5': return 11;
    case '!': case '&': case 'K': return 13;
    case 'M': case 'J': case 'W': return 15;
    default: return 0;
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

Assembly Assemble(const std::string& source, const std::vector<std::pair<std::string, std::string>>& files,
             const std::string& tail, const std::string& input) {
  ScratchFolder folder;
  folder.Write("t.asm", source);
  for (const auto& [name, contents] : files) folder.Write(name, contents);
  // Overrides any value already in the environment, so a run does not inherit one from the
  // machine.
  setenv("SOURCE_DATE_EPOCH", "0", 1);

  Assembly run;
  ConsoleCapture keyboard(input);
  Assembler as;
  keyboard.Attach(as.console);
  run.status = RunAssembler(as, tail);
  run.console = keyboard.Output();
  // The directory is listed in no fixed order, so leftovers has none either.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    std::string name = entry.path().filename().string();
    bool input = name == "t.asm";
    for (const auto& file : files) input = input || file.first == name;
    if (!input && name != "t.lst" && name != "t.mpo") run.leftovers.push_back(name);
  }
  run.listing = folder.Read("t.lst");
  run.object = folder.Read("t.mpo");
  run.source = folder.Read("t.asm");
  for (const auto& file : files) run.files.push_back(folder.Read(file.first));
  return run;
}

std::vector<std::string> ObjectItems(const std::string& object) {
  std::vector<std::string> items;
  for (const std::string& line : Lines(object)) {
    if (!line.empty() && line[0] == ':') {
      items.push_back(":" + line.substr(7, 8));
      continue;
    }
    std::size_t column = 0;
    // Items lie in the first 72 columns; what follows is identification.
    while (column < 72 && column < line.size()) {
      int length = ItemLength(line[column]);
      if (length == 0) break;
      items.push_back(line.substr(column, static_cast<std::size_t>(length)));
      if (line[column] == '7') break;
      column += static_cast<std::size_t>(length);
    }
  }
  return items;
}

std::vector<std::string> CodeItems(const std::string& object) {
  std::vector<std::string> code;
  bool started = false;
  for (const std::string& item : ObjectItems(object)) {
    char tag = item[0];
    if (tag == ':') break;
    if (tag == '7') continue;
    // Only the first load address is dropped. Later ones are kept, so a test sees where the code
    // moves: "90000B000190010B0002" gives B0001, 90010, B0002.
    if (!started && (tag == '9' || tag == 'A' || tag == 'S' || tag == 'P')) {
      started = true;
      continue;
    }
    if (started) code.push_back(item);
  }
  return code;
}

std::vector<std::string> Diagnostics(const std::string& listing) {
  std::vector<std::string> messages;
  for (const std::string& line : Lines(listing)) {
    if (line.rfind(" *********  ", 0) != 0) continue;
    std::string text = line.substr(12);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    messages.push_back(text);
  }
  return messages;
}

std::string CheckRecords(const std::string& object) {
  int number = 0;
  for (const std::string& line : Lines(object)) {
    ++number;
    if (line.size() != 80) return "record " + std::to_string(number) + " is not 80 columns";
    if (line[0] == ':') continue;
    // The search starts at column 72 and must find the closing F, with the 7 tag five places
    // before it. Requiring f >= 5 keeps the unsigned subtraction from wrapping.
    std::size_t f = line.find_last_not_of(' ', 71);
    if (f == std::string::npos || f < 5 || line[f] != 'F' || line[f - 5] != '7')
      return "record " + std::to_string(number) + " has no checksum";
    std::size_t seven = f - 5;
    // The characters up to and including the 7, plus the checksum's value, must make zero in 16
    // bits: a sum of 1234 hex needs EDCC.
    unsigned sum = 0;
    for (std::size_t i = 0; i <= seven; ++i) sum += static_cast<unsigned char>(line[i]);
    sum += static_cast<unsigned>(std::stoul(line.substr(seven + 1, 4), nullptr, 16));
    if ((sum & 0xFFFF) != 0) return "record " + std::to_string(number) + " checksum is wrong";
  }
  return "";
}

std::string MaskChecksums(const std::string& object) {
  std::string masked;
  for (std::string line : Lines(object)) {
    if (!line.empty() && line[0] != ':') {
      std::size_t f = line.find_last_not_of(' ', 71);
      // A record without this shape stays unmasked, so a comparison still shows it as written.
      if (f != std::string::npos && f >= 5 && line[f] == 'F' && line[f - 5] == '7')
        line.replace(f - 4, 4, "XXXX");
    }
    masked += line + "\n";
  }
  return masked;
}

std::string ReadFixture(const std::string& name) {
  return Slurp(std::string(QUARN_SOURCE_DIR) + "/assembler/tests/fixtures/" + name);
}

}  // namespace quarn::testing
