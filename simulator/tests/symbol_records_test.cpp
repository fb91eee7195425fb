// A program linked with the linker's symbol records loads as it does without them: the same
// program, assembled with OPTION SYMT and linked once with SYMT and once with NOSYMT, leaves the
// same memory, whatever number of words puts the symbols into the records of the words.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include <sys/wait.h>

#include "core/machine.h"
#include "simulator/dialogue.h"
#include "simulator/loader.h"
#include "testing/console_capture.h"
#include "testing/scratch_folder.h"

namespace quarn {
namespace {

// Module MAIN of `words` DATA words after a call, module SUB of three; both keep their symbols.
std::string MainSource(int words) {
  std::string source = "       IDT  'MAIN'\n       OPTION SYMT\n       DEF  START\n       REF  SUBR\n";
  source += "START  CALL SUBR\n";
  for (int i = 1; i <= words; ++i) source += "W" + std::to_string(i) + "     DATA " + std::to_string(i) + "\n";
  return source + "       END  START\n";
}

constexpr std::string_view kSubSource =
    "       IDT  'SUB'\n       OPTION SYMT\n       DEF  SUBR\nSUBR   LACK 7\nTAB    DATA >1234\n       RET\n       END\n";

// Runs a tool of the kit as a user would; it must end with 0.
void RunTool(const std::string& program, const std::string& tail) {
  std::string command = std::string(QUARN_BINARY_DIR) + "/" + program + " '" + tail + "' </dev/null >/dev/null";
  int status = std::system(command.c_str());
  ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << command;
}

std::unique_ptr<Emulator> Loaded(const std::string& loadFile) {
  auto emu = std::make_unique<Emulator>();
  PowerUp(emu->machine);
  testing::ConsoleCapture capture("");
  emu->console.out = capture.console.out;
  std::string text;
  IoError error;
  EXPECT_TRUE(ReadWholeFile(loadFile, text, error));
  LoadText(*emu, text);
  FinishLine(*emu);
  return emu;
}

TEST(SymbolRecords, AProgramLinkedWithThemLeavesTheSameMemory) {
  testing::ScratchFolder folder;
  setenv("SOURCE_DATE_EPOCH", "315532800", 1);
  folder.Write("sub.asm", std::string(kSubSource));
  folder.Write("with.ctl", "TASK PROG\nPROGRAM >100\nINCLUDE main.mpo\nINCLUDE sub.mpo\nEND\n");
  folder.Write("without.ctl", "TASK PROG\nNOSYMT\nPROGRAM >100\nINCLUDE main.mpo\nINCLUDE sub.mpo\nEND\n");
  RunTool("assembler/quarnmac", "sub;");
  for (int words = 0; words <= 16; ++words) {
    folder.Write("main.asm", MainSource(words));
    RunTool("assembler/quarnmac", "main;");
    RunTool("linker/quarnbnd", "with;");
    RunTool("linker/quarnbnd", "without;");
    ASSERT_NE(folder.Read("with.lod"), folder.Read("without.lod"));
    std::unique_ptr<Emulator> with = Loaded("with.lod");
    std::unique_ptr<Emulator> without = Loaded("without.lod");
    EXPECT_EQ(with->machine.program, without->machine.program) << words << " words";
    EXPECT_EQ(with->machine.regs.pc, without->machine.regs.pc);
    // The words themselves, worked out from the sources: CALL SUBR, the DATA words, then SUB.
    const Machine& m = with->machine;
    int subAt = 0x100 + 2 + words;
    EXPECT_EQ(m.program[0x100] & 0xFFFF, 0xF800);
    EXPECT_EQ(m.program[0x101], subAt);
    for (int i = 1; i <= words; ++i) EXPECT_EQ(m.program[0x101 + i], i);
    EXPECT_EQ(m.program[subAt] & 0xFFFF, 0x7E07);
    EXPECT_EQ(m.program[subAt + 1], 0x1234);
    EXPECT_EQ(m.program[subAt + 2] & 0xFFFF, 0x7F8D);
    // The symbols name the addresses; without SYMT there are none.
    EXPECT_EQ(debug_info::SymbolValue(with->source.info, "SUBR"), subAt);
    EXPECT_EQ(debug_info::SymbolValue(with->source.info, "TAB"), subAt + 1);
    if (words > 0) {
      EXPECT_EQ(debug_info::SymbolValue(with->source.info, "W1"), 0x102);
    }
    EXPECT_FALSE(HasNames(without->source));
  }
}

}  // namespace
}  // namespace quarn
