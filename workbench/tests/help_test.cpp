// The help browser and the topic reader, driven by keys and read back from the screen.
#include "workbench/help.h"

#include <vector>

#include "desk_fixture.h"
#include "testing/scratch_folder.h"
#include "workbench/frame.h"

namespace quarn {
namespace {

constexpr uint8_t kCellColours = ColourByte(kLightCyan, kBlack);
constexpr uint8_t kCursorColours = ColourByte(kLightCyan, kMagenta);

class HelpTest : public testing::DeskTest {
 protected:
  HelpTest() {
    desk.tools.programDirectory = folder_.path() + "/bin";
    DrawFrame(desk);
  }
  // A topic of 24 text lines and its "#": one more than the pane shows at once.
  void WriteLongTopic() {
    std::string text = "ADD \n";
    for (int i = 1; i <= 24; ++i) text += "line " + std::to_string(i) + "\n";
    folder_.Write("kordinwb.hlp", text + "#\n");
  }
  // The cells of the grid whose background is the cursor's.
  std::vector<int> CursorCells() const {
    std::vector<int> cells;
    for (int i = 0; i < 128; ++i)
      if (At(32 + 6 * (i % 8), 2 + i / 8).colours == kCursorColours) cells.push_back(i);
    return cells;
  }

  quarn::testing::ScratchFolder folder_;
};

TEST_F(HelpTest, TheBrowserShowsTheKeywordGridUnderItsHeadings) {
  Keys("\x1b");
  HelpViewer(desk);
  EXPECT_EQ(Row(2, 19, 27), "Language ");
  EXPECT_EQ(Row(10, 19, 27), "Assembler");
  EXPECT_EQ(Row(14, 19, 27), "Linker   ");
  EXPECT_EQ(Row(2, 32, 79), "ABS   ADD   ADDH  ADDS  AND   APAC  B     BANZ  ");
  EXPECT_EQ(Row(9, 32, 79), "XOR   ZAC   ZALH  ZALS                          ");
  EXPECT_EQ(Row(10, 32, 35), "AORG");
  EXPECT_EQ(Row(17, 32, 79), "SYMT  TASK  TRAC                                ");
  EXPECT_EQ(CursorCells(), std::vector<int>{0});
  EXPECT_EQ(At(38, 2).colours, kCellColours);
  EXPECT_FALSE(desk.quit) << "Esc left the browser, not the end of the keys";
}

TEST_F(HelpTest, ArrowsMoveTheCursorAndWrapAtTheGridsEnds) {
  struct {
    const char* name;
    std::vector<int> keys;  // scan codes, each sent as an extended key
    int cell;
  } cases[] = {
      {"up from the first row", {72}, 127},
      {"left from cell 0", {75}, 127},
      {"right from cell 127", {72, 77}, 0},
      {"down", {80}, 8},
      {"sixteen rows down", std::vector<int>(16, 80), 0},
      {"right, right, down", {77, 77, 80}, 10},
      {"up from cell 3", {77, 77, 77, 72}, 127},
  };
  for (const auto& c : cases) {
    desk.keys = quarn::Keys{};
    desk.quit = false;
    for (int key : c.keys) Extended(key);
    Keys("\x1b");
    HelpViewer(desk);
    EXPECT_EQ(CursorCells(), std::vector<int>{c.cell}) << c.name;
  }
  desk.keys = quarn::Keys{};
  desk.quit = false;
  Keys("P\x1b");  // a capital P is the Down arrow's code
  HelpViewer(desk);
  EXPECT_EQ(CursorCells(), std::vector<int>{8});
}

TEST_F(HelpTest, ALongTopicScrollsUnderItsKeywordAKeyALine) {
  WriteLongTopic();
  struct {
    int keys;  // pressed after the topic opened
    const char* top;
    const char* bottom;
  } cases[] = {{0, "line 1", "line 20"}, {1, "line 2", "line 21"}, {5, "line 6", "#"}};
  for (const auto& c : cases) {
    desk.keys = quarn::Keys{};
    desk.quit = false;
    Extended(77);
    Keys("\r" + std::string(c.keys, ' '));
    HelpViewer(desk);  // the keys end while the reader waits
    EXPECT_EQ(Row(2, 30, 79), "ADD " + std::string(46, ' ')) << c.keys;
    EXPECT_EQ(Row(3, 30, 36), std::string(c.top) + std::string(7 - std::string(c.top).size(), ' '))
        << c.keys;
    EXPECT_EQ(Row(22, 30, 36), std::string(c.bottom) + std::string(7 - std::string(c.bottom).size(), ' '))
        << c.keys;
  }
  // One more key after the "#" clears the pane and opens the browser again, on cell 0.
  desk.keys = quarn::Keys{};
  desk.quit = false;
  Extended(77);
  Keys("\r" + std::string(6, ' ') + "\x1b");
  HelpViewer(desk);
  EXPECT_FALSE(desk.quit);
  EXPECT_EQ(Row(2, 32, 35), "ABS ");
  EXPECT_EQ(Row(22, 30, 79), std::string(50, ' '));
  EXPECT_EQ(CursorCells(), std::vector<int>{0});
}

TEST_F(HelpTest, AKeywordWithoutTopicGivesANoteInTheStatusPane) {
  folder_.Write("kordinwb.hlp", "ADD \nadds\n#\n");
  Keys("\r");  // ABS has no topic here
  HelpViewer(desk);
  EXPECT_EQ(Row(21, 2, 22), " No help on this word");
  EXPECT_EQ(Row(2, 30, 79), std::string(50, ' '));

  desk.keys = quarn::Keys{};
  desk.quit = false;
  Keys("\r \x1b");
  HelpViewer(desk);
  EXPECT_EQ(Row(21, 2, 28), std::string(27, ' ')) << "the note goes with its key";
}

TEST_F(HelpTest, ATopicWithoutItsEndShowsWhatThereIsAndSaysSo) {
  folder_.Write("kordinwb.hlp", "ABS \nfirst\nsecond\n");
  Keys("\r");
  HelpViewer(desk);
  EXPECT_EQ(Row(3, 30, 35), "first ");
  EXPECT_EQ(Row(4, 30, 35), "second");
  EXPECT_EQ(Row(21, 2, 22), " Help file ends early");
}

TEST_F(HelpTest, TheHelpFileIsFoundHereBesideTheWorkbenchOrInstalledOrNotAtAll) {
  Keys("\r\x1b");  // no file anywhere: Enter comes straight back, Esc leaves
  HelpViewer(desk);
  EXPECT_FALSE(desk.quit);
  EXPECT_EQ(Row(21, 2, 28), std::string(27, ' '));

  folder_.Write("bin/quarndsk", "");  // the installed workbench, in bin beside share
  folder_.Write("share/quarn/kordinwb.hlp", "ABS \ninstalled\n#\n");
  desk.keys = quarn::Keys{};
  desk.quit = false;
  Keys("\r");
  HelpViewer(desk);
  EXPECT_EQ(Row(3, 30, 38), "installed");

  folder_.Write("bin/kordinwb.hlp", "ABS \nbeside\n#\n");
  desk.keys = quarn::Keys{};
  desk.quit = false;
  Keys("\r");
  HelpViewer(desk);
  EXPECT_EQ(Row(3, 30, 35), "beside");

  folder_.Write("kordinwb.hlp", "ABS \nhere\n#\n");
  desk.keys = quarn::Keys{};
  desk.quit = false;
  Keys("\r");
  HelpViewer(desk);
  EXPECT_EQ(Row(3, 30, 33), "here");
}

}  // namespace
}  // namespace quarn
