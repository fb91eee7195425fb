// The Text menu and the User item, with small recording programs in place of the kit's tools, and
// once with the kit's own assembler and linker on an example.
#include "workbench/tools.h"

#include <sys/stat.h>

#include "desk_fixture.h"
#include "testing/scratch_folder.h"
#include "workbench/frame.h"

namespace quarn {
namespace {

// Each stand-in writes its name and its arguments, "|" after each, as one line of "record"; the
// assembler's also leaves an object file under the third name.
constexpr std::string_view kRecorder =
    "#!/bin/sh\nprintf '%s|' \"$(basename \"$0\")\" \"$@\" >> record\necho >> record\n";
constexpr std::string_view kAssembler =
    "#!/bin/sh\nprintf '%s|' \"$(basename \"$0\")\" \"$@\" >> record\necho >> record\n"
    "printf 'K0000TEST    B1234C56787FAD5F%52sTEST   1\\n:' '' > \"$3\"\n";

class ToolsTest : public testing::DeskTest {
 protected:
  ToolsTest() {
    for (const char* name : {"quarnedt", "quarnbnd", "quarnemu", "tool"}) Program(name, kRecorder);
    Program("quarnmac", kAssembler);
    desk.tools.programDirectory = folder_.path() + "/bin";
    desk.tools.pathList = "";
  }
  void Program(const std::string& name, std::string_view text) {
    folder_.Write("bin/" + name, text);
    chmod(("bin/" + name).c_str(), 0755);
  }
  std::string Record() const { return folder_.Read("record"); }
  bool FrameDrawn() const { return At(1, 1).character == 0xC9; }

  quarn::testing::ScratchFolder folder_;
};

TEST(WorkFileNameTest, TheFirstFullStopAndThreeCharactersGo) {
  struct {
    const char* name;
    const char* base;
  } cases[] = {{"prog.asm", "prog"}, {"prog", "prog"},   {"a.b.asm", "asm"},
               {"prog.asmx", "progx"}, {".asm", ""},      {"prog.", "prog"},
               {"", ""},               {"dir/p.x", "dir/p"},
               // the rule holds in the last component only: folders keep their dots
               {"v1.2/prog.asm", "v1.2/prog"}, {"./prog.asm", "./prog"}, {"../a.b/a.b.asm", "../a.b/asm"}};
  for (const auto& c : cases) EXPECT_EQ(BaseName(c.name), c.base) << c.name;
}

TEST_F(ToolsTest, TheTextMenuGivesTheWorkFileAsmAndShowsIt) {
  desk.workFile = "prog";
  DrawFrame(desk);
  EXPECT_TRUE(TextMenuOpens(desk));
  EXPECT_EQ(desk.workFile, "prog.asm");
  EXPECT_EQ(Row(21, 2, 28), "         prog.asm          ");
}

TEST_F(ToolsTest, EachItemStartsItsProgramOnTheWorkFile) {
  struct {
    const char* name;
    void (*item)(Desk&);
    const char* before;
    const char* record;
    const char* after;
  } cases[] = {
      {"Editing", EditingItem, "prog", "quarnedt|prog.asm|\n", "prog.asm"},
      {"Listing", ListingItem, "prog.asm", "quarnedt|prog.lst|\n", "prog.lst"},
      {"Control", ControlItem, "prog.lst", "quarnedt|prog.ctl|\n", "prog.ctl"},
      {"Compile", CompileItem, "prog", "quarnmac|prog.asm|prog.lst|prog.mpo|\n", "prog.asm"},
      {"Compile", CompileItem, "a.b.asm", "quarnmac|asm.asm|asm.lst|asm.mpo|\n", "asm.asm"},
      {"Compile", CompileItem, ".asm", "quarnmac|.asm|.lst|.mpo|\n", ".asm"},
      {"Linker", LinkerItem, "prog.asm", "quarnbnd|prog.ctl|prog.map|prog.lod|\n", "prog.asm"},
      {"Sim", SimItem, "prog.lst", "quarnemu|\n", "prog.lst"},
  };
  for (const auto& c : cases) {
    std::remove("record");
    desk.workFile = c.before;
    Keys("xy");  // Compile and Linker wait for one key before the frame returns
    c.item(desk);
    EXPECT_EQ(Record(), c.record) << c.name << " " << c.before;
    EXPECT_EQ(desk.workFile, c.after) << c.name << " " << c.before;
    EXPECT_TRUE(FrameDrawn()) << c.name;
    const bool waits = c.item == CompileItem || c.item == LinkerItem;
    EXPECT_EQ(desk.keys.waiting.size(), waits ? 1u : 2u) << c.name;
    desk.keys.waiting.clear();
  }
}

TEST_F(ToolsTest, CompileLeavesTheImageOfTheObject) {
  desk.workFile = "prog.asm";
  Keys("x");
  CompileItem(desk);
  EXPECT_EQ(folder_.Read("prog.dat"), std::string("\x34\x12\x78\x56", 4));
  EXPECT_EQ(ShownRow(-1, 1, 1, 28), "Press any key to continue...");
}

TEST_F(ToolsTest, AnImageThatCannotBeWrittenIsToldBeforeTheKey) {
  folder_.Write("prog.dat/inside", "a folder where the image should go");
  desk.workFile = "prog.asm";
  Keys("x");
  CompileItem(desk);
  EXPECT_EQ(ShownRow(-1, 1, 1, 10), "prog.dat: ");
  EXPECT_EQ(ShownRow(-1, 2, 1, 28), "Press any key to continue...");
}

TEST_F(ToolsTest, FileTakesTheTypedNameOrAsm) {
  DrawFrame(desk);
  desk.memoryAddress = 0x123;
  Keys("\r");
  FileItem(desk);
  EXPECT_EQ(Row(20, 2, 22), "  Enter filename    :");
  EXPECT_EQ(desk.workFile, ".asm");
  EXPECT_EQ(desk.memoryAddress, 0);
  Keys("Filter.ASM\r");
  FileItem(desk);
  EXPECT_EQ(desk.workFile, "Filter.ASM");
}

TEST_F(ToolsTest, AProgramThatCannotBeStartedIsSaidAndNoImageIsMade) {
  desk.tools.programDirectory = folder_.path() + "/empty";
  desk.workFile = "prog.asm";
  // An object from an earlier run stands there; an assembler that never ran makes no image of it.
  folder_.Write("prog.mpo", "K0000TEST    B1234C56787FAD5F" + std::string(52, ' ') + "TEST   1\n:");
  Keys("x");
  CompileItem(desk);
  EXPECT_EQ(Record(), "");
  EXPECT_FALSE(folder_.Exists("prog.dat"));
  EXPECT_EQ(desk.workFile, "prog.asm");
  EXPECT_TRUE(FrameDrawn());
  EXPECT_TRUE(desk.keys.waiting.empty());
  EXPECT_FALSE(desk.quit);
  // Told when the menu comes back, in the status pane and with the beep.
  EXPECT_EQ(desk.tools.note, " Cannot start quarnmac: No such file or directory");
  ShowToolNote(desk);
  EXPECT_EQ(Row(20, 2, 28), " Cannot start quarnmac: No ");
  EXPECT_EQ(Row(21, 2, 28), "such file or directory     ");
  EXPECT_EQ(desk.beeps, 1);
  EXPECT_TRUE(desk.tools.note.empty());
  ShowToolNote(desk);
  EXPECT_EQ(desk.beeps, 1) << "said once";

  folder_.Write("bin/plain", "not a program\n");
  Keys("plain\rx");
  UserItem(desk);
  EXPECT_EQ(desk.tools.note, " Cannot start plain: No such file or directory")
      << "a file that is no program is not found as one";
}

TEST_F(ToolsTest, WhatTheObjectLacksIsSaidAfterCompile) {
  struct {
    std::string items;  // the first record up to its checksum
    const char* note;
  } cases[] = {
      {"K0000TEST    7FCFEF", " No data words in PROG.MPO"},
      {"K0000TEST    B1234C56787FFFFF", " Damaged object PROG.MPO: record 1"},
  };
  for (const auto& c : cases) {
    const std::string object = c.items + std::string(72 - c.items.size(), ' ') + "TEST   1\n:";
    Program("quarnmac", "#!/bin/sh\nprintf '%s' '" + object + "' > \"$3\"\n");
    desk.workFile = "prog";
    Keys("x");
    CompileItem(desk);
    EXPECT_EQ(desk.tools.note, c.note);
    desk.tools.note.clear();
  }
}

TEST_F(ToolsTest, UserRunsTheNamedProgramAndAlwaysWaitsForAKey) {
  struct {
    const char* typed;
    const char* record;
  } cases[] = {{"\r", ""}, {"tool\r", "tool|\n"}, {"TOOL.EXE\r", "tool|\n"}, {"missing\r", ""}};
  for (const auto& c : cases) {
    std::remove("record");
    Keys(c.typed);
    Keys("xy");
    UserItem(desk);
    EXPECT_EQ(Record(), c.record) << c.typed;
    EXPECT_EQ(desk.keys.waiting.size(), 1u) << c.typed;
    EXPECT_TRUE(FrameDrawn());
    desk.keys.waiting.clear();
  }
}

// The kit's own assembler and linker on an example. The words are those of the instructions,
// encoded by hand: LACK 1, SACL 1, LAC 1, ADD 1, SACL 2, LACK 3, SACL 3, three NOPs, and the two
// words of B LOOP with LOOP at word 10. The identifier holds a "T", which the image's scan needs
// to start and to go on after each record's checksum.
TEST_F(ToolsTest, TheKitsAssemblerAndLinkerRunOnAnExample) {
  desk.tools.programDirectory = "";
  desk.tools.pathList = std::string(QUARN_BINARY_DIR) + "/assembler:" + QUARN_BINARY_DIR + "/linker";
  folder_.Write("tone.asm",
                "       IDT  'TONE'\n"
                "       AORG >0\n"
                "START  LACK 1\n"
                "       SACL 1\n"
                "       LAC  1\n"
                "       ADD  1\n"
                "       SACL 2\n"
                "       LACK 3\n"
                "       SACL 3\n"
                "       NOP\n"
                "       NOP\n"
                "       NOP\n"
                "LOOP   B    LOOP\n"
                "       END\n");
  folder_.Write("tone.ctl", "TASK TONE\nPROGRAM >0\nINCLUDE tone.mpo\nEND\n");
  desk.workFile = "TONE.ASM";  // the files are found whatever case the user typed
  Keys("xy");
  CompileItem(desk);
  const std::uint16_t words[] = {0x7E01, 0x5001, 0x2001, 0x0001, 0x5002, 0x7E03,
                                 0x5003, 0x7F80, 0x7F80, 0x7F80, 0xF900, 0x000A};
  std::string image;
  for (std::uint16_t word : words) {
    image += static_cast<char>(word & 0xFF);
    image += static_cast<char>(word >> 8);
  }
  EXPECT_TRUE(folder_.Exists("tone.lst"));
  EXPECT_EQ(folder_.Read("tone.dat"), image);
  EXPECT_EQ(desk.workFile, "TONE.asm");

  LinkerItem(desk);
  EXPECT_NE(folder_.Read("tone.map").find("TONE"), std::string::npos);
  EXPECT_TRUE(folder_.Exists("tone.lod"));
  EXPECT_TRUE(desk.keys.waiting.empty());
}

}  // namespace
}  // namespace quarn
