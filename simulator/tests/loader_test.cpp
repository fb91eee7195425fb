// The load-file reader: the fields it acts on, the ones it passes over, and where a load ends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/machine.h"
#include "simulator/loader.h"
#include "simulator/tests/session.h"

namespace quarn {
namespace {

using testing::PlayCommands;
using testing::Prompt;
using testing::Screen;

// Loads text into a fresh machine (or `emu`, to load a second file) and returns what was shown.
struct Loaded {
  std::unique_ptr<Emulator> emu = std::make_unique<Emulator>();
  std::string shown;
};

void Load(Loaded& loaded, std::string_view text) {
  testing::ConsoleCapture capture;
  loaded.emu->console.out = capture.console.out;
  LoadText(*loaded.emu, text);
  FinishLine(*loaded.emu);
  loaded.shown = capture.Output();
}

Loaded LoadFresh(std::string_view text) {
  Loaded loaded;
  PowerUp(loaded.emu->machine);
  Load(loaded, text);
  return loaded;
}

const std::string kLoadingProg = "* * * * LOADING PROGRAM \"PROG    \" * * * *\n";

TEST(LoadFile, FirstRecordSetsTheAddressAndPcThenDataWordsFollow) {
  Loaded loaded = LoadFresh("00003PROG    90100B7F80B1234\n"
                            "B0001 0000B0002\n"
                            "90200BFFFF7ABCDB0003\n");
  EXPECT_EQ(loaded.shown, kLoadingProg);
  const Machine& m = loaded.emu->machine;
  EXPECT_EQ(m.regs.pc, 0x100);  // only the first record's "9" moves PC
  EXPECT_EQ(m.program[0x100], 0x7F80);
  EXPECT_EQ(m.program[0x101], 0x1234);
  EXPECT_EQ(m.program[0x102], 1);   // blank-tagged field passed over
  EXPECT_EQ(m.program[0x103], 2);
  EXPECT_EQ(m.program[0x200], -1);
  EXPECT_EQ(m.program[0x201], 3);   // the "7" checksum is not verified
  EXPECT_EQ(loaded.emu->loadAddress, 0x202);
}

TEST(LoadFile, WrongInitialTagIsReportedAndTheLoadGoesOn) {
  Loaded loaded = LoadFresh("10000PROG    90000B00AA\r\n");
  EXPECT_EQ(loaded.shown, ">>> ERROR <<< INITIAL TAG WAS 1 (NEEDS TO BE 0 OR K)\n" + kLoadingProg);
  EXPECT_EQ(loaded.emu->machine.program[0], 0xAA);
  EXPECT_EQ(LoadFresh("K0000PROG    B0001").shown, kLoadingProg);
}

TEST(LoadFile, ARecordThatIsNotHexadecimalEndsTheLoadSilently) {
  // A field that is no tag and four digits; nothing of that record is taken.
  Loaded loaded = LoadFresh("00000PROG    90010B0001\n"
                            "B0002B0003\n"
                            "B0009B0009DSTART 0000\n"
                            "B0004\n");
  EXPECT_EQ(loaded.shown, kLoadingProg);
  EXPECT_EQ(loaded.emu->machine.program[0x10], 1);
  EXPECT_EQ(loaded.emu->machine.program[0x12], 3);
  EXPECT_EQ(loaded.emu->machine.program[0x13], 0);
  // A bad length or a bad field in the first record: nothing at all, not even the loading line.
  for (const char* first : {"000G0PROG    90000B0001", "00000PROG    90000Bxyz1", "00000PROG    90000B00ab"}) {
    Loaded none = LoadFresh(first);
    EXPECT_EQ(none.shown, "") << first;
    EXPECT_EQ(none.emu->machine.program[0], 0) << first;
  }
}

// The linker's symbol items ("G" and "H" of 11 columns, "J" of 15, "I" of 13) share records with
// the words: each is read whole, loads nothing, and the fields after it go on up to the record's
// "F". Their names, but the module names of "I", become the session's symbols.
TEST(LoadFile, SymbolItemsLoadNoWordAndCostNone) {
  Loaded loaded = LoadFresh(
      "K0000SMALL   1010090100B7E01B7F80G0100START 7F5FDF                      SMALL  1\n"
      "B0001I0102SUB     H0003LIMIT B0002J0000TABLE 0000B0003G0104B00001B0004F  SMALL  2\n"
      "90110B0005\n");
  EXPECT_EQ(loaded.shown, "* * * * LOADING PROGRAM \"SMALL   \" * * * *\n");
  const Machine& m = loaded.emu->machine;
  EXPECT_EQ(m.regs.pc, 0x100);
  const std::pair<int, int> kWords[] = {{0x100, 0x7E01}, {0x101, 0x7F80}, {0x102, 1},    {0x103, 2},
                                        {0x104, 3},      {0x105, 4},      {0x106, 0},    {0x110, 5}};
  for (const auto& [address, word] : kWords) EXPECT_EQ(m.program[address], word) << address;
  std::vector<std::pair<std::string, int>> symbols;
  for (const debug_info::SymbolRecord& symbol : loaded.emu->source.info.globals)
    symbols.emplace_back(symbol.name, symbol.value);
  const std::vector<std::pair<std::string, int>> kSymbols = {
      {"START", 0x100}, {"LIMIT", 3}, {"TABLE", 0}, {"B00001", 0x104}};
  EXPECT_EQ(symbols, kSymbols);
  EXPECT_TRUE(HasNames(loaded.emu->source));
  // A symbol item whose value is not hexadecimal is a bad field like any other.
  Loaded bad = LoadFresh("00000PROG    90000B0001\nB0002G01x0START B0003\nB0004\n");
  EXPECT_EQ(bad.emu->machine.program[1], 0);
  EXPECT_FALSE(HasNames(bad.emu->source));
}

TEST(LoadFile, TheLoadAddressCarriesOverToTheNextFile) {
  Loaded loaded = LoadFresh("00000PROG    90020B0001B0002");
  Load(loaded, "00000NEXT    B0003");
  EXPECT_EQ(loaded.shown, "* * * * LOADING PROGRAM \"NEXT    \" * * * *\n");
  EXPECT_EQ(loaded.emu->machine.program[0x22], 3);
  EXPECT_EQ(loaded.emu->machine.program[0x20], 1);  // words the second file does not name stay
  EXPECT_EQ(loaded.emu->machine.regs.pc, 0x20);
}

TEST(LoadFile, WordsPastTheEndOfProgramMemoryEndTheLoad) {
  const std::string pastTheEnd = "\n* * * PROGRAM RUNS PAST THE END OF PROGRAM MEMORY * * *\n";
  Loaded loaded = LoadFresh("00000PROG    90FFFB1111\nB2222B3333\n90000B4444\n");
  EXPECT_EQ(loaded.shown, kLoadingProg + pastTheEnd);
  EXPECT_EQ(loaded.emu->machine.program[0xFFF], 0x1111);
  EXPECT_EQ(loaded.emu->machine.program[0], 0);  // nothing after the overrun is loaded
  // Met in the first record, the overrun comes before the loading line would.
  Loaded high = LoadFresh("00000PROG    9FFFFB0001");
  EXPECT_EQ(high.shown, pastTheEnd);
  EXPECT_EQ(high.emu->loadAddress, 0xFFFF);
}

TEST(LoadFile, ShortAndOddLinesAreBlanksWhereTheyEnd) {
  Loaded loaded = LoadFresh(std::string("00000PROG") + "\nB0005\n\n" + std::string(500, ' ') + "B0006\n");
  EXPECT_EQ(loaded.shown, "* * * * LOADING PROGRAM \"PROG    \" * * * *\n");
  EXPECT_EQ(loaded.emu->machine.program[0], 5);
  EXPECT_EQ(loaded.emu->machine.program[1], 0);  // column 501 is beyond the fourteen fields
  // The text ends at a Ctrl-Z; a binary file stops at its first record.
  EXPECT_EQ(LoadFresh("00000PROG    B0001\x1A" "B0002\n").emu->machine.program[1], 0);
  EXPECT_EQ(LoadFresh(std::string("\x1f\x8b\x08\x00\xff\x00\x00", 7)).shown, "");
}

class LoadCommand : public testing::FolderTest {};

TEST_F(LoadCommand, AsksForTheFileAndFindsItInAnyCase) {
  Make("prog.lod", "00000PROG    90040B7F80B7F80\n");
  testing::Played played = PlayCommands("L\nPROG.LOD\nLOAD\nprog.lod\n");
  EXPECT_EQ(played.transcript,
            Prompt("L") + Screen({"", "ENTER A NEW OBJECT FILE"}).substr(0, 24) + "PROG.LOD\n" + kLoadingProg +
                Prompt("LOAD") + "\nENTER A NEW OBJECT FILEprog.lod\n" + kLoadingProg);
  EXPECT_EQ(played.emu->machine.program[0x41], 0x7F80);
  EXPECT_EQ(played.emu->machine.regs.pc, 0x40);
}

TEST_F(LoadCommand, FilesThatCannotBeLoaded) {
  Make("empty.lod", "");
  ASSERT_EQ(mkdir("folder.lod", 0755), 0);
  const std::string cannotOpen = "\n* * *   ERROR OPENING SELECTED FILE   * * *\n";
  EXPECT_EQ(PlayCommands("L\nMISSING.LOD\n").transcript,
            Prompt("L") + "\nENTER A NEW OBJECT FILEMISSING.LOD\n" + cannotOpen);
  EXPECT_EQ(PlayCommands("L\n\n").transcript, Prompt("L") + "\nENTER A NEW OBJECT FILE\n" + cannotOpen);
  EXPECT_EQ(PlayCommands("L\nfolder.lod\n").transcript,
            Prompt("L") + "\nENTER A NEW OBJECT FILEfolder.lod\n" + cannotOpen);
  // A device is no load file, though it opens: it could feed an endless line.
  EXPECT_EQ(PlayCommands("L\n/dev/zero\n").transcript,
            Prompt("L") + "\nENTER A NEW OBJECT FILE/dev/zero\n" + cannotOpen);
  // An empty file, or the null device, loads nothing and says nothing.
  EXPECT_EQ(PlayCommands("L\nempty.lod\n").transcript, Prompt("L") + "\nENTER A NEW OBJECT FILEempty.lod\n");
  EXPECT_EQ(PlayCommands("L\nNUL\n").transcript, Prompt("L") + "\nENTER A NEW OBJECT FILENUL\n");
}

}  // namespace
}  // namespace quarn
