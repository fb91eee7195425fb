/*
 * Builds the 80-column object records that the tests link and runs the linker with its outputs
 * held in memory. Module strings Record's lines together and closes them with an end record; the
 * text is written to a scratch folder and named in a control text. RunControl and RunLink pass
 * that control text to LinkControlText and return what it wrote as strings. Columns are fixed, so
 * the fields given must have their exact widths.
 */
#include "linker/tests/linker_test_util.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quarn::testing {

std::string Record(std::string_view items, std::string_view identifier, int sequence) {
  std::string record(items);
  record += '7';
  // The sum includes the 7 that introduces the checksum, and the checksum is its negative in 16
  // bits. For the items "B0000" the sum is >139 and the checksum FEC7.
  unsigned sum = 0;
  for (unsigned char c : record) sum += c;
  char checksum[8];
  std::snprintf(checksum, sizeof checksum, "%04X", (0x10000 - (sum & 0xFFFF)) & 0xFFFF);
  record += checksum;
  record += 'F';
  // Pads short records but also cuts long ones, which would lose their checksum.
  record.resize(72, ' ');
  std::string columns(identifier);
  columns.resize(8, ' ');
  std::string number = std::to_string(sequence);
  // The number is right-aligned over the identifier's blanks: "T0" and 1 give "T0     1".
  columns.replace(8 - number.size(), number.size(), number);
  return record + columns + "\n";
}

std::string Module(std::string_view identifier, const std::vector<std::string>& records,
                   std::string_view date, std::string_view time) {
  std::string text;
  int sequence = 0;
  for (const std::string& items : records) text += Record(items, identifier, ++sequence);
  std::string end(80, ' ');
  end[0] = ':';
  end.replace(7, identifier.size(), identifier);
  end.replace(17, 8, date);
  end.replace(27, 8, time);
  end.replace(39, 22, "ASMQUARN  PC2.1 84.107");
  std::string columns(identifier);
  columns.resize(8, ' ');
  std::string number = std::to_string(++sequence);
  columns.replace(8 - number.size(), number.size(), number);
  end.replace(72, 8, columns);
  return text + end + "\n";
}

std::string RunControl(Linker& ln, std::string_view control) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* map = open_memstream(&buffer, &size);
  LinkControlText(ln, control, map);
  // The buffer and size are dependable only after closing, and the buffer is then ours to free.
  std::fclose(map);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

namespace {

struct MemoryFile {
  char* buffer = nullptr;
  std::size_t size = 0;
  // Must stay the last member, since its initializer uses the other two.
  std::FILE* stream = open_memstream(&buffer, &size);
  std::string Take() {
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
  }
};

}  // namespace

LinkOutput RunLink(Linker& ln, std::string_view control) {
  MemoryFile map, load;
  LinkOutput output;
  output.status = LinkControlText(ln, control, map.stream, load.stream);
  output.map = map.Take();
  output.load = load.Take();
  return output;
}

std::string LoadEndRecord(std::string_view name, int sequence) {
  std::string end(80, ' ');
  end[0] = ':';
  end.replace(6, name.size(), name);
  // Matches only under EpochTest, which fixes the date.
  end.replace(17, 8, "01/01/80");
  end.replace(27, 8, "00:00:00");
  end.replace(39, 6, "QVORDE");
  end.replace(50, 4, "v2.1");
  end.replace(57, 6, "84.121");
  std::string columns(name);
  columns.resize(8, ' ');
  std::string number = std::to_string(sequence);
  columns.replace(8 - number.size(), number.size(), number);
  end.replace(72, 8, columns);
  return end + "\n";
}

std::string WithoutFirstHeader(const std::string& map) {
  std::size_t end = map.find('\n');
  return end == std::string::npos ? map : map.substr(end + 1);
}

}  // namespace quarn::testing
