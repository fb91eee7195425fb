// Address assignment at the end of pass 1: segments along the phase tree, sections, commons,
// alignment, and the checks on absolute placements.
#include <gtest/gtest.h>

#include "linker/tests/linker_test_util.h"

namespace quarn::testing {
namespace {

// An extended module `name` of `length` words defining `name` at offset 0, with extra items.
std::string Sized(const std::string& name, int length, const std::string& items = "") {
  // All of it goes into one record, which Record cuts at 72 columns. The header, the definition
  // and the closing items take 34 and the checksum item with F another 6, so `items` has room for
  // 32 characters: two M or W items of 15 still fit, a third does not.
  return Module(name, {"K" + Hex4(length) + Padded(name, 8) + "50000" + Padded(name, 6) + items +
                       "A0000B0000"});
}

struct Placed {
  std::uint16_t value;
  bool absolute;
};

// The name is padded to six characters before comparing, as symbols keep their trailing blanks. A
// symbol that is neither defined nor a common is passed over, so a name that is merely referred to
// fails the test and yields 0.
Placed ValueOf(const Linker& ln, std::string_view name) {
  for (const Symbol& symbol : ln.symbols)
    if (symbol.name == Padded(name, 6) && (symbol.defined || symbol.common))
      return {ln.values[symbol.object], ln.absoluteFlags[symbol.object] != 0};
  ADD_FAILURE() << "no symbol " << name;
  return {0, false};
}

// A node is known by the name of its first segment, so every node must have one; -1 means that no
// node matched.
int NodeNamed(const Linker& ln, std::string_view name) {
  for (std::size_t i = 0; i < ln.nodes.size(); ++i)
    if (ln.segments[ln.nodes[i].segments.front()].name == Padded(name, 8)) return int(i);
  return -1;
}

TEST(LinkerAllocation, ProgramDataAndCommonsFollowEachOther) {
  ScratchFolder folder;
  folder.Write("a.mpo", Module("A", {"K0004A       M0003$DATA 0000M0002BUF   0001",
                                     "W0001AD    0000W0001AC    0001", "50002AP    A0000B0000"}));
  folder.Write("b.mpo", Module("B", {"K0002B       M0005BUF   0001A0000B0000"}));
  Linker ln;
  RunControl(ln, "TASK T\nINCLUDE a.mpo,b.mpo\nEND\n");
  ASSERT_EQ(ln.messageCount, 0);
  // Program 0..5, data 6..8, then BUF with the largest length declared, 5.
  EXPECT_EQ(ValueOf(ln, "AP").value, 2);
  // Data starts after both programs, 4 + 2 = 6 words, and AD is at offset 1 in it. AC is likewise
  // one word into BUF, at 9 + 1.
  EXPECT_EQ(ValueOf(ln, "AD").value, 7);
  EXPECT_FALSE(ValueOf(ln, "AD").absolute);
  EXPECT_EQ(ValueOf(ln, "BUF").value, 9);
  EXPECT_EQ(ValueOf(ln, "AC").value, 10);
  // BUF takes 9 to 13, so both the segment and the region end at 14.
  EXPECT_EQ(ln.segments[ln.nodes[ln.task].segments.front()].length, 14);
  EXPECT_EQ(ln.taskRegion, 14);
}

TEST(LinkerAllocation, OriginsMakeSectionsAndTheirSymbolsAbsolute) {
  ScratchFolder folder;
  folder.Write("a.mpo", Sized("A", 4, "M0002$DATA 0000W0001AD    0000"));
  Linker ln;
  RunControl(ln, "TASK T\nPROGRAM >100\nDATA >200\nINCLUDE a.mpo\nEND\n");
  ASSERT_EQ(ln.messageCount, 0);
  EXPECT_EQ(ValueOf(ln, "A").value, 0x100);
  EXPECT_TRUE(ValueOf(ln, "A").absolute);
  // The W item puts AD one word into the data section, hence >200 + 1.
  EXPECT_EQ(ValueOf(ln, "AD").value, 0x201);
  EXPECT_TRUE(ValueOf(ln, "AD").absolute);
}

TEST(LinkerAllocation, PhasesOverlayEachOtherAfterTheirParent) {
  ScratchFolder folder;
  folder.Write("t.mpo", Sized("T0", 0x10));
  folder.Write("a.mpo", Sized("A0", 5));
  folder.Write("b.mpo", Sized("B0", 8));
  folder.Write("c.mpo", Sized("C0", 2));
  Linker ln;
  RunControl(ln, "TASK T\nINCLUDE t.mpo\nPHASE 1 A\nINCLUDE a.mpo\nPHASE 1 B\nINCLUDE b.mpo\n"
                 "PHASE 2 C\nINCLUDE c.mpo\nEND\n");
  ASSERT_EQ(ln.messageCount, 0);
  EXPECT_EQ(ValueOf(ln, "A0").value, 0x10);
  EXPECT_EQ(ValueOf(ln, "B0").value, 0x10);
  // C is a child of B and starts where B ends: 0x10 + 8.
  EXPECT_EQ(ValueOf(ln, "C0").value, 0x18);
  // The region must hold the longest branch: A ends at 0x15, B followed by C at 0x18 + 2.
  EXPECT_EQ(ln.taskRegion, 0x1A);
  // A node's length covers its own words; the two of its child C are not added.
  EXPECT_EQ(ln.nodes[NodeNamed(ln, "B")].length, 8);
}

TEST(LinkerAllocation, ATaskUnderAProcedureStartsOnAMultipleOf32) {
  ScratchFolder folder;
  folder.Write("p.mpo", Sized("P0", 5));
  folder.Write("t.mpo", Sized("T0", 1));
  Linker ln;
  std::string map = RunControl(ln, "PROCEDURE P\nINCLUDE p.mpo\nTASK T\nINCLUDE t.mpo\nEND\n");
  ASSERT_EQ(ln.messageCount, 0);
  EXPECT_EQ(ValueOf(ln, "T0").value, 0x20);
  // The lengths leave out the 27 words skipped between the procedure's end at 5 and the task's
  // start at 0x20.
  EXPECT_NE(map.find("LENGTH OF REGION FOR PROCEDURE 1      = 0005\n"
                     "LENGTH OF REGION FOR TASK             = 0001\n"),
            std::string::npos)
      << map;
}

TEST(LinkerAllocation, TheTaskTakesOverTheProceduresDataButNotItsNamedCommons) {
  ScratchFolder folder;
  folder.Write("p.mpo", Module("P0", {"K0005P0      M0002$DATA 0000M0003C1    0001M0004C2    0002",
                                       "W0001PD    0000A0000B0000"}));
  folder.Write("t.mpo", Sized("T0", 1));
  Linker ln;
  // COMMON C2 has to follow PROCEDURE P, since the command needs an established procedure, task or
  // phase. Naming C2 there is what keeps it in P, while C1 moves to the task.
  RunControl(ln, "PROCEDURE P\nCOMMON C2\nINCLUDE p.mpo\nTASK T\nINCLUDE t.mpo\nEND\n");
  ASSERT_EQ(ln.messageCount, 0);
  // P keeps C2 after its program (0..4, then 5..8); the task starts at 0x20 with its program,
  // then P's data and C1.
  EXPECT_EQ(ValueOf(ln, "C2").value, 5);
  EXPECT_EQ(ln.nodes[ln.procedure1].length, 9);
  EXPECT_EQ(ValueOf(ln, "T0").value, 0x20);
  // The task's one program word is at 0x20, so P's data takes 0x21 and 0x22, with PD at offset 1.
  // C1 follows at 0x23.
  EXPECT_EQ(ValueOf(ln, "PD").value, 0x22);
  EXPECT_EQ(ValueOf(ln, "C1").value, 0x23);
  // One program word, two of data and three of C1 make 6.
  EXPECT_EQ(ln.taskRegion, 6);
}

TEST(LinkerAllocation, APhaseTakesThePendingAlignment) {
  ScratchFolder folder;
  folder.Write("t.mpo", Sized("T0", 0x11));
  folder.Write("a.mpo", Sized("A0", 1));
  Linker ln;
  RunControl(ln, "TASK T\nINCLUDE t.mpo\nADJUST 4\nPHASE 1 A\nINCLUDE a.mpo\nEND\n");
  // ADJUST gives a power of two: 4 means a multiple of 16, so the task's end at 0x11 is rounded up
  // to 0x20.
  EXPECT_EQ(ValueOf(ln, "A0").value, 0x20);
  // The phase uses the alignment up, so a later phase would not be aligned again.
  EXPECT_EQ(ln.pendingAlignment, 0);
}

TEST(LinkerAllocation, AllocatePlacesTheDataReadSoFarBeforeLaterPrograms) {
  ScratchFolder folder;
  folder.Write("a.mpo", Sized("A", 2, "M0003$DATA 0000W0000AD    0000"));
  folder.Write("b.mpo", Sized("B", 4));
  Linker ln;
  RunControl(ln, "TASK T\nINCLUDE a.mpo\nALLOCATE\nINCLUDE b.mpo\nEND\n");
  // A's program fills 0 and 1 and its data 2 to 4, which pushes B to 5. Without ALLOCATE both
  // programs would come first and B would start at 2.
  EXPECT_EQ(ValueOf(ln, "AD").value, 2);
  EXPECT_EQ(ValueOf(ln, "B").value, 5);
}

TEST(LinkerAllocation, CommonsTakeTheirOriginsChainsAndTheGlobalOrigin) {
  ScratchFolder folder;
  folder.Write("a.mpo", Sized("A", 1, "M0003CA    0001M0004CB    0002"));
  folder.Write("g.mpo", Sized("G", 1, "M0002G1    0001M0003G2    0002"));
  Linker ln;
  // The order of the commands matters: the global origin is set after a.mpo and before g.mpo, and
  // the bare COMMON ends it only once G1 and G2 have been read.
  std::string map = RunControl(ln, "TASK T\nCOMMON >200 CA,CB,CC\nINCLUDE a.mpo\n"
                                   "COMMON >300\nINCLUDE g.mpo\nCOMMON\nEND\n");
  ASSERT_EQ(ln.messageCount, 0) << map;
  EXPECT_EQ(ValueOf(ln, "CA").value, 0x200);
  EXPECT_TRUE(ValueOf(ln, "CA").absolute);
  // The listed commons form a chain from >200: CA has three words, so CB starts at 0x203 and its
  // four words end at 0x207.
  EXPECT_EQ(ValueOf(ln, "CB").value, 0x203);
  EXPECT_TRUE(ValueOf(ln, "CB").absolute);
  // CC was never declared by a module: it takes the end of CB's section.
  EXPECT_EQ(ValueOf(ln, "CC").value, 0x207);
  EXPECT_TRUE(ValueOf(ln, "CC").absolute);
  EXPECT_EQ(ValueOf(ln, "G1").value, 0x300);
  EXPECT_EQ(ValueOf(ln, "G2").value, 0x302);
  EXPECT_TRUE(ValueOf(ln, "G2").absolute);
}

TEST(LinkerAllocation, OverlappingAbsolutePlacementsAreReported) {
  ScratchFolder folder;
  folder.Write("text.mpo", Module("TEXT", {"00010TEXT    M0004$DATA 0000B0000"}));
  folder.Write("ext.mpo", Sized("EXT", 0x10, "M0004$DATA 0000"));
  struct Case {
    const char* object;
    bool fatal;
  };
  // The program covers 0x100 to 0x10F and the data 0x108 to 0x10B. Both modules draw the same
  // message, but only the one opening with a 0 item, not a K item, makes the error fatal.
  for (Case c : {Case{"text.mpo", true}, Case{"ext.mpo", false}}) {
    Linker ln;
    std::string map = RunControl(
        ln, std::string("TASK T\nPROGRAM >100\nDATA >108\nINCLUDE ") + c.object + "\nEND\n");
    EXPECT_NE(map.find("1 ---->OVERWRITTEN SEGMENTS IN MODULE T       .\n"), std::string::npos)
        << map;
    EXPECT_EQ(ln.fatal, c.fatal) << c.object;
  }
  // Data at 0x110 begins right after the program's last word, 0x10F: touching is not overlapping.
  Linker apart;
  RunControl(apart, "TASK T\nPROGRAM >100\nDATA >110\nINCLUDE ext.mpo\nEND\n");
  EXPECT_EQ(apart.messageCount, 0);
}

TEST(LinkerAllocation, APlacementPastTheTopOfMemoryOverflows) {
  ScratchFolder folder;
  folder.Write("big.mpo", Sized("BIG", 0x20));
  Linker ln;
  std::string map = RunControl(ln, "TASK T\nPROGRAM >FFF0\nINCLUDE big.mpo\nEND\n");
  // >FFF0 + >20 is >10010, more than 16 bits can hold. The message follows the END line because
  // addresses are assigned only when the commands are done.
  EXPECT_NE(map.find("END\n\n1 ---->ADDRESS SPACE HAS OVERFLOWED IN THIS MODULE.\n"),
            std::string::npos)
      << map;
}

TEST(LinkerAllocation, RoundingUpFollowsTheSignedRule) {
  struct Case {
    std::uint16_t counter;
    int exponent;
    std::uint16_t rounded;
  };
  // The expected values fit ((counter - 1) / unit + 1) * unit in signed division, which truncates
  // toward zero. For counter 0 and unit 8, -1 / 8 is 0 and the result is 8, not 0; for unit 1, -1
  // / 1 is -1 and 0 stays 0.
  const Case cases[] = {{0x12, 3, 0x18}, {0, 3, 8},    {0x10, 3, 0x10}, {7, 0, 7},
                        {0, 0, 0},       {1, 5, 0x20}, {0x21, 5, 0x40}, {0x7FF1, 4, 0x8000}};
  for (const Case& c : cases)
    EXPECT_EQ(RoundUp(c.counter, c.exponent), c.rounded) << c.counter << " " << c.exponent;
}

}  // namespace
}  // namespace quarn::testing
