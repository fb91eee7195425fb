// The memory view, the home screen's scrolling and the Memory menu's Edit, Load and Save.
#include <sys/stat.h>

#include "desk_fixture.h"
#include "testing/scratch_folder.h"
#include "workbench/file_questions.h"
#include "workbench/frame.h"
#include "workbench/memory_editor.h"
#include "workbench/memory_view.h"
#include "workbench/workbench.h"

namespace quarn {
namespace {

using testing::DeskTest;
using testing::ScratchFolder;

// The eight words of a view row as the data pane shows them.
std::string DataRow(std::initializer_list<const char*> words) {
  // Eight words of four digits with two blanks between them make 46 characters, exactly columns 32
  // to 77, which Data reads.
  std::string row;
  for (const char* word : words) row += std::string(row.empty() ? "" : "  ") + word;
  return row;
}

class MemoryTest : public DeskTest {
 protected:
  // The frame has to be drawn before the view, which writes its labels and words inside the panes.
  MemoryTest() {
    // Every word holds its own address, so the view shows where it looks.
    for (uint32_t address = 0; address < 0x1000; ++address) Poke(address, static_cast<uint16_t>(address));
    DrawFrame(desk);
    DrawMemoryView(desk, 0);
  }
  std::string Label(int row) const { return Row(row, 22, 25); }
  std::string Data(int row) const { return Row(row, 32, 77); }
};

TEST_F(MemoryTest, ViewShowsSixteenRowsOfEightWordsWithTheirLabels) {
  DrawMemoryView(desk, 0x123);
  EXPECT_EQ(Row(2, 18, 28), "    0123   ");
  EXPECT_EQ(Data(2), DataRow({"0123", "0124", "0125", "0126", "0127", "0128", "0129", "012A"}));
  // Sixteen rows of eight words are 0x80 words, so the last row starts 0x78 after the first: 0x123
  // + 0x78 = 0x19B. The start address need not be a multiple of eight.
  EXPECT_EQ(Label(17), "019B");
  EXPECT_EQ(Data(17), DataRow({"019B", "019C", "019D", "019E", "019F", "01A0", "01A1", "01A2"}));
  EXPECT_EQ(Row(18, 18, 28), std::string(11, ' '));
  EXPECT_EQ(Row(2, 29, 31), "\xBA  ");
  EXPECT_EQ(Row(2, 78, 80), "  \xBA");
}

TEST_F(MemoryTest, ViewNeverRunsPastTheLastWord) {
  // The last start that leaves a full view is 0x1000 - 0x80 = 0xF80. Asked for 0xFF8, the view
  // starts there instead, and the wanted address turns up in its last row.
  DrawMemoryView(desk, 0xFF8);
  EXPECT_EQ(Label(2), "0F80");
  EXPECT_EQ(Data(2), DataRow({"0F80", "0F81", "0F82", "0F83", "0F84", "0F85", "0F86", "0F87"}));
  EXPECT_EQ(Label(17), "0FF8");
  EXPECT_EQ(Data(17), DataRow({"0FF8", "0FF9", "0FFA", "0FFB", "0FFC", "0FFD", "0FFE", "0FFF"}));
}

// The address and the first label are kept apart because they differ near the end of the board,
// where the view stops at 0F80 while the address goes on to 0xFF8.
struct ScrollCase {
  const char* name;
  std::vector<int> keys;
  uint16_t address;
  const char* firstLabel;
};

class HomeScrolling : public MemoryTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(HomeScrolling, MovesTheViewModulo4096) {
  for (int key : GetParam().keys) desk.keys.waiting.push_back(key);
  desk.keys.waiting.push_back(0);  // the view as the last key left it, before Enter redraws it
  desk.keys.waiting.push_back(kKeyEnter);
  HomeScreen(desk);
  EXPECT_EQ(desk.memoryAddress, GetParam().address);
  // The label comes from the last recorded wait, since the live screen has already been redrawn by
  // Enter.
  EXPECT_EQ(ShownRow(-1, 2, 22, 25), GetParam().firstLabel);
  // Enter shows address 0 again and leaves the address as it was.
  EXPECT_EQ(Label(2), "0000");
}

// Up and Down move by 8 and the page keys by 0x80, modulo 0x1000: 0 - 8 gives 0xFF8, and 0xF80 +
// 0x80 gives 0. Scan code 79 goes to 0xF80 and 71 to 0. P works as Down because its character code
// is 80, the same number as that scan code.
INSTANTIATE_TEST_SUITE_P(
    Home, HomeScrolling,
    ::testing::Values(ScrollCase{"UpFromZeroWraps", {0, 72}, 0xFF8, "0F80"},
                      ScrollCase{"DownTwice", {0, 80, 0, 80}, 0x010, "0010"},
                      ScrollCase{"PgDn", {0, 81}, 0x080, "0080"},
                      ScrollCase{"PgUpFromZeroWraps", {0, 73}, 0xF80, "0F80"},
                      ScrollCase{"End", {0, 79}, 0xF80, "0F80"},
                      ScrollCase{"HomeAfterPgDn", {0, 81, 0, 71}, 0x000, "0000"},
                      ScrollCase{"DownAtTheEndWraps", {0, 79, 0, 81}, 0x000, "0000"},
                      ScrollCase{"CapitalPIsDown", {'P'}, 0x008, "0008"},
                      ScrollCase{"OtherKeysAreIgnored", {'x', 0, 77, 32}, 0x000, "0000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryTest, EditProposesTheNextAddressAndKeepsAWordOnEnter) {
  // A word that differs from its address shows that the prompt offers the stored contents, and
  // that Enter keeps them.
  Poke(0x1F, 0x1234);
  // The script types 1f, keeps its word with Enter, accepts the proposed 0020 with another Enter,
  // stores 5 there and leaves with Esc at the following address prompt.
  Keys("1f\r\r\r5\r\x1b");
  EditMemory(desk);
  // The waits: 0 the address prompt, 1-2 the typed address, 3 the data prompt, 4 the next address.
  EXPECT_EQ(ShownRow(0, 20, 2, 28), " Enter adress (0000):      ");
  EXPECT_EQ(ShownRow(3, 21, 2, 28), " Enter data   (1234):      ");
  EXPECT_EQ(ShownRow(4, 20, 2, 28), " Enter adress (0020):      ");
  EXPECT_EQ(ShownRow(5, 21, 2, 28), " Enter data   (0020):      ");
  EXPECT_EQ(Peek(0x1F), 0x1234);
  EXPECT_EQ(Peek(0x20), 0x0005);
  EXPECT_EQ(desk.editedPage, 0x000);
  EXPECT_EQ(desk.memoryAddress, 0x000);
  EXPECT_TRUE(CursorHidden(desk.bus));
}

TEST_F(MemoryTest, EditRefusesAnInvalidAddressUntilAValidOneIsTyped) {
  Keys("xyz\r\r10\r7\r\x1b");
  EditMemory(desk);
  // After the refusal the cursor stands at column 17 of the prompt's row, Enter is not taken.
  EXPECT_EQ(shown[4].screen.column, 18);
  EXPECT_EQ(shown[4].screen.row, 20);
  // If the empty line after the refusal had been taken as address 0000, the 10 typed next would
  // have been stored there as data.
  EXPECT_EQ(Peek(0x000), 0x0000);
  EXPECT_EQ(Peek(0x010), 0x0007);
}

TEST_F(MemoryTest, EditShowsThePageOfTheChangedWord) {
  Keys("123\rbeef\r\x1b");
  EditMemory(desk);
  EXPECT_EQ(Peek(0x123), 0xBEEF);
  // The view moves to the start of the page that holds 0x123, which puts the changed word in its
  // fifth row: 0x100 + 4 * 8 = 0x120.
  EXPECT_EQ(desk.memoryAddress, 0x100);
  EXPECT_EQ(Label(2), "0100");
  EXPECT_EQ(Row(6, 50, 53), "BEEF");  // row 0x120, the fourth word
}

TEST_F(MemoryTest, EditBeyondTheBoardChangesNothing) {
  Keys("1234\r5\r\x1b");
  EditMemory(desk);
  // Only the view takes the address modulo 0x1000, 0x1234 becoming 0x234 on the page from 0x200.
  // The 5 must not be stored at 0x234, which the loop over the whole board checks.
  EXPECT_EQ(desk.memoryAddress, 0x200);
  for (uint32_t address = 0; address < 0x1000; ++address) ASSERT_EQ(Peek(address), address);
}

TEST_F(MemoryTest, EscAtTheDataPromptLeavesTheWordAlone) {
  // The address is accepted and Esc comes at the data prompt, so neither the word nor the view may
  // change.
  Keys("5\r\x1b");
  EditMemory(desk);
  EXPECT_EQ(Peek(0x005), 0x0005);
  EXPECT_EQ(desk.memoryAddress, 0);
}

// Adds a scratch folder in which the bare file names typed at the prompts are found and created.
class LoadSaveTest : public MemoryTest {
 protected:
  ScratchFolder folder;
};

TEST_F(LoadSaveTest, LoadPutsWordsLowByteFirstAtTheAddress) {
  folder.Write("img.dat", std::string("\x34\x12\x78\x56", 4));
  Keys("img.dat\r100\r");
  LoadMemory(desk);
  EXPECT_EQ(Peek(0x100), 0x1234);
  EXPECT_EQ(Peek(0x101), 0x5678);
  // The word behind the loaded ones still holds its own address, so the load stopped after two
  // words.
  EXPECT_EQ(Peek(0x102), 0x0102);
  EXPECT_EQ(desk.memoryAddress, 0x100);
  EXPECT_EQ(Label(2), "0100");
  // The figure shown is one less than the length: four bytes give 00003.
  EXPECT_EQ(Row(21, 6, 25), "Size of file : 00003");
  EXPECT_EQ(desk.beeps, 0);
}

TEST_F(LoadSaveTest, LoadOffersTheWorkFileImageAndShowsItsPrompts) {
  desk.workFile = "prog.asm";
  // The explicit length keeps the zero byte, at which a plain C string would end.
  folder.Write("prog.dat", std::string("\x01\x00", 2));
  // The first Enter takes the proposed name, made from the work file with its ending changed to
  // .dat, and the second takes address 0000.
  Keys("\r\r");
  LoadMemory(desk);
  EXPECT_EQ(desk.workFile, "prog.dat");
  EXPECT_EQ(desk.memoryFile, "prog.dat");
  EXPECT_EQ(ShownRow(0, 20, 2, 25), " Enter filename         ");
  EXPECT_EQ(ShownRow(0, 21, 2, 25), " (prog.dat):            ");
  EXPECT_EQ(ShownRow(1, 20, 2, 25), " Enter adress (0000):   ");
  EXPECT_EQ(Peek(0), 0x0001);
}

TEST_F(LoadSaveTest, LoadOfOddLengthEndsWithAHighByteOfZero) {
  folder.Write("odd.dat", std::string("\x01\x02\x03", 3));
  Keys("odd.dat\r\r");
  LoadMemory(desk);
  EXPECT_EQ(Peek(0), 0x0201);
  // The third byte is the low half of word 1 and zero fills the high half, where the old contents
  // must not show through. Word 2 is left alone.
  EXPECT_EQ(Peek(1), 0x0003);
  EXPECT_EQ(Peek(2), 0x0002);
}

TEST_F(LoadSaveTest, LoadOfAnEmptyFileStoresNothingAndSaysSo) {
  folder.Write("empty.dat", "");
  Keys("empty.dat\r\r");
  LoadMemory(desk);
  EXPECT_EQ(Peek(0), 0x0000);
  EXPECT_EQ(Peek(1), 0x0001);
  // One less than a length of zero wraps to FFFF in the low four digits.
  EXPECT_EQ(Row(21, 2, 25), "    Size of file : 0FFFF");
  EXPECT_EQ(Row(22, 2, 25), " File is empty          ");
  EXPECT_EQ(desk.beeps, 1);
}

TEST_F(LoadSaveTest, LoadOfAMissingFileSaysSoAndBeeps) {
  Keys("none.dat\r\r");
  LoadMemory(desk);
  EXPECT_EQ(Row(21, 2, 25), " Error name or type file");
  EXPECT_EQ(desk.beeps, 1);
}

TEST_F(LoadSaveTest, LoadRefusesWhatIsNotAFileWithoutWaitingOnIt) {
  // A named pipe with no writer would hold an open up for ever; a folder has no bytes to give.
  ASSERT_EQ(mkfifo("pipe.dat", 0600), 0);
  ASSERT_EQ(mkdir("folder.dat", 0700), 0);
  for (const char* name : {"pipe.dat", "folder.dat"}) {
    Keys(std::string(name) + "\r\r");
    LoadMemory(desk);
    EXPECT_EQ(Row(21, 2, 25), " Error name or type file") << name;
  }
  EXPECT_EQ(desk.beeps, 2);
}

TEST_F(LoadSaveTest, LoadTakes65536BytesAndRefusesOneMore) {
  std::string image(65536, '\0');
  // Word 0xFFF starts at byte 2 * 0xFFF = 0x1FFE. The mark there shows that the load reaches the
  // last word of the board.
  image[0x1FFE] = '\x22';  // word 0xFFF
  folder.Write("full.dat", image);
  folder.Write("over.dat", image + "x");
  Keys("over.dat\r\r");
  LoadMemory(desk);
  // The refusal is written over the size line.
  EXPECT_EQ(ShownRow(-1, 21, 2, 25), "    SizFile too large000");
  // The refused file must leave the board untouched, so the last word still holds its own address.
  EXPECT_EQ(Peek(0xFFF), 0x0FFF);
  EXPECT_EQ(desk.beeps, 1);
  Keys("full.dat\r\r");
  LoadMemory(desk);
  // 65536 is 0x10000: the 1 stands in front, and the low sixteen bits less one give FFFF.
  EXPECT_EQ(Row(21, 6, 25), "Size of file : 1FFFF");
  EXPECT_EQ(Peek(0xFFF), 0x0022);
  EXPECT_EQ(Peek(0x000), 0x0000);
  // The words beyond the board went nowhere, and the user is told once.
  EXPECT_EQ(Row(22, 2, 25), " Past board end 0FFF    ");
  // The count runs on from the refusal above, so this load added a single beep although 28672
  // words fell outside the board.
  EXPECT_EQ(desk.beeps, 2);
}

TEST_F(LoadSaveTest, SaveWritesTheRangeLowByteFirst) {
  // The two escapes are the characters 1 and 0, so the range runs from 0x10 to 0x11. Both ends
  // belong to it, which gives two words.
  Keys("out.dat\r\x31\x30\r11\r");
  SaveMemory(desk);
  EXPECT_EQ(folder.Read("out.dat"), std::string("\x10\x00\x11\x00", 4));
  EXPECT_EQ(ShownRow(0, 20, 2, 28), " Enter filename            ");
  EXPECT_EQ(ShownRow(0, 21, 2, 28), " (signal.dat):             ");
  // Eight keys of the name, then the begin's three keys, then the end.
  EXPECT_EQ(ShownRow(8, 20, 2, 28), " Enter adress begin (0000):");
  EXPECT_EQ(ShownRow(11, 20, 2, 28), " Enter adress end (0fff):  ");
  EXPECT_EQ(Row(21, 2, 28), std::string(27, ' '));
  EXPECT_EQ(desk.beeps, 0);
}

TEST_F(LoadSaveTest, SaveDefaultsToTheWholeBoardInSignalDat) {
  Keys("\r\r\r");
  SaveMemory(desk);
  const std::string image = folder.Read("signal.dat");
  // All 0x1000 words at two bytes each, so the last word, 0x0FFF, lies at byte 0x1FFE as FF 0F.
  ASSERT_EQ(image.size(), 8192u);
  EXPECT_EQ(image.substr(0x1FFE), std::string("\xFF\x0F", 2));
}

TEST_F(LoadSaveTest, SaveWithTheEndBeforeTheBeginWritesAnEmptyFile) {
  // The range from 0x10 to 0x0F holds no word. The file is still created, and the end must not
  // wrap round the board.
  Keys("e.dat\r10\rf\r");
  SaveMemory(desk);
  EXPECT_TRUE(folder.Exists("e.dat"));
  EXPECT_EQ(folder.Read("e.dat"), "");
}

TEST_F(LoadSaveTest, SaveAsksBeforeOverwriting) {
  folder.Write("keep.dat", "old");
  Keys("keep.dat\r\r1\rn");
  SaveMemory(desk);
  // The question comes after the whole range has been given, so it is the last wait of the run.
  EXPECT_EQ(ShownRow(-1, 21, 2, 28), "   Overwrite file ?(Y/N)   ");
  EXPECT_EQ(folder.Read("keep.dat"), "old");
  EXPECT_EQ(Row(21, 2, 28), std::string(27, ' '));
  for (const char* yes : {"y", "Y", "\r"}) {
    // The old contents are put back in each round; otherwise the file saved for one answer would
    // satisfy the check for the next.
    folder.Write("keep.dat", "old");
    Keys(std::string("keep.dat\r\r1\r") + yes);
    SaveMemory(desk);
    EXPECT_EQ(folder.Read("keep.dat"), std::string("\x00\x00\x01\x00", 4)) << yes;
  }
}

TEST_F(LoadSaveTest, SaveLeftUnansweredWhenTheInputEndsWritesNothing) {
  // The keys stop in the middle of the begin address. Neither the typed name nor the default one
  // may then appear in the folder, so the defaults must not be used to finish the save.
  Keys("new.dat\r1");
  SaveMemory(desk);
  EXPECT_FALSE(folder.Exists("new.dat"));
  EXPECT_FALSE(folder.Exists("signal.dat"));
}

TEST_F(LoadSaveTest, SaveThatCannotCreateItsFileSaysSo) {
  // The two Enters after the name take the default range. The failure to create the file is then
  // reported in the status pane with one beep.
  Keys("no/such/dir.dat\r\r\r");
  SaveMemory(desk);
  EXPECT_EQ(Row(21, 2, 25), " Error file name or type");
  EXPECT_EQ(desk.beeps, 1);
}

TEST_F(MemoryTest, FreeSpaceShowsEightHexDigitsAndDiskFullItsTwoLines) {
  OpenPane(desk, kMemoryStatusPane);
  EXPECT_GE(ShowFreeOnDisk(desk), 0);
  // Columns 3 to 25 hold 23 characters: fifteen of text and eight digits. This local string hides
  // the fixture's list of recorded screens.
  const std::string shown = Row(21, 3, 25);
  EXPECT_EQ(shown.substr(0, 15), "Free on disk : ");
  EXPECT_EQ(shown.substr(15).find_first_not_of("0123456789ABCDEF"), std::string::npos) << shown;
  ReportDiskFull(desk);
  // The message takes over both lines, so nothing of the free space figure may remain.
  EXPECT_EQ(Row(20, 2, 25), std::string(24, ' '));
  EXPECT_EQ(Row(21, 2, 25), "          Disk full     ");
  EXPECT_EQ(desk.beeps, 1);
}

}  // namespace
}  // namespace quarn
