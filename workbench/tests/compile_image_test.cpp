// The examples compiled from the Text menu with the kit's own assembler, and their images: one
// that needs no linker runs on the board and leaves the data memory that quarnemu leaves after the
// linked program; one whose data section follows its program keeps that section's words.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "desk_fixture.h"
#include "platform/files.h"
#include "testing/scratch_folder.h"
#include "workbench/board_interface.h"
#include "workbench/frame.h"
#include "workbench/memory_editor.h"
#include "workbench/tools.h"

namespace quarn {
namespace {

const std::string kBin = QUARN_BINARY_DIR;
const std::string kExamples = std::string(QUARN_SOURCE_DIR) + "/examples/";

class CompileImageTest : public testing::DeskTest {
 protected:
  CompileImageTest() {
    desk.tools.programDirectory = "";
    desk.tools.pathList = kBin + "/assembler";
    InstallBoardInterrupt(desk);
    BoardStop(desk);
    DrawFrame(desk);
  }
  void CopyExample(const std::string& name) { folder_.Write(name, ReadExample(name)); }
  static std::string ReadExample(const std::string& name) {
    std::string text;
    IoError error;
    EXPECT_TRUE(ReadWholeFile(kExamples + name, text, error)) << name;
    return text;
  }
  std::vector<std::uint16_t> Image(const std::string& name) const {
    const std::string bytes = folder_.Read(name);
    std::vector<std::uint16_t> words;
    for (std::size_t k = 0; k + 1 < bytes.size(); k += 2)
      words.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[k]) |
                                                 static_cast<unsigned char>(bytes[k + 1]) << 8));
    return words;
  }

  quarn::testing::ScratchFolder folder_;
};

// The row of data memory that quarnemu's "RAMH 0" shows after the session: the address and eight
// words in hexadecimal.
std::vector<std::uint16_t> SimulatorDataRow(const std::string& output) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::vector<unsigned> numbers;
    for (std::string field; fields >> field;) {
      if (field.find_first_not_of("0123456789ABCDEF") != std::string::npos) break;
      numbers.push_back(static_cast<unsigned>(std::stoul(field, nullptr, 16)));
    }
    if (numbers.size() == 9 && numbers[0] == 0) return {numbers.begin() + 1, numbers.end()};
  }
  return {};
}

std::string RunSession(const std::string& command) {
  std::string output;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, count);
  pclose(pipe);
  return output;
}

TEST_F(CompileImageTest, SumCompiledFromTheMenuRunsOnTheBoardAsInTheSimulator) {
  for (const char* name : {"sum.asm", "sum.ctl", "sum.ses"}) CopyExample(name);
  desk.workFile = "sum";
  Keys("x");  // the key after the assembler's report
  CompileItem(desk);
  EXPECT_TRUE(desk.tools.note.empty()) << desk.tools.note;
  Keys("\r\r");  // Memory Load: sum.dat at address 0
  LoadMemory(desk);
  QueuePause(desk.keys, 3);  // the program ends in a branch to itself: a key ends the run
  Keys("x");
  RunBoard(desk);
  std::vector<std::uint16_t> board;
  for (int address = 0; address < 8; ++address) board.push_back(static_cast<std::uint16_t>(desk.board.machine.data[address]));

  RunSession(kBin + "/linker/quarnbnd sum.ctl sum.map sum.lod");
  const std::vector<std::uint16_t> simulated = SimulatorDataRow(RunSession(kBin + "/simulator/quarnemu < sum.ses"));
  EXPECT_EQ(board, simulated);
  // 10 + 9 + ... + 1 = 55 in word 2, the counter run down to 0 in word 0 and the 1 it takes away.
  EXPECT_EQ(board, (std::vector<std::uint16_t>{0, 1, 0x37, 0, 0, 0, 0, 0}));
}

TEST_F(CompileImageTest, ADataSectionFollowsItsProgramInTheImage) {
  CopyExample("fir.asm");
  desk.workFile = "fir.asm";
  Keys("x");
  CompileItem(desk);
  const std::vector<std::uint16_t> words = Image("fir.dat");
  ASSERT_GT(words.size(), 8u);
  EXPECT_EQ(words.front(), 0x7E01) << "LACK 1 opens the program";
  // TABLE DATA 1,10,2,20,3,30,4,40, the data section, after the program's words.
  EXPECT_EQ(std::vector<std::uint16_t>(words.end() - 8, words.end()),
            (std::vector<std::uint16_t>{1, 10, 2, 20, 3, 30, 4, 40}));
}

}  // namespace
}  // namespace quarn
