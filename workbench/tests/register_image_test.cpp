/*
 * Checks a register image of 152 positions, 0 to 151: how its cells are drawn, where the edit
 * cursor goes and how words pass to and from files. Some positions hold labels or status flags, so
 * a cell's text need not be its stored word. The last test feeds the writer's bytes back to the
 * reader.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "workbench/register_image.h"

namespace quarn {
namespace {

TEST(RegisterImageTest, CellsShowLabelsFlagsAndWords) {
  // Zeroed so that the 1 shown at 147 can come from the status word alone, not from the flag's own
  // position.
  RegisterImage image{};
  image[5] = 0xBEEF;
  image[kStatusPosition] = 0xA101 | kStatusShownBits;  // OV, IM, ARP and DP set; OM clear
  struct Case {
    int position;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{{5, "BEEF"},
                                                    {0, "0000"},
                                                    {128, "ACC "},
                                                    {131, "STACK"},
                                                    {144, "PREG"},
                                                    {141, "BFFD"},
                                                    {147, "OV 1"},
                                                    {148, "OM 0"},
                                                    {149, "IM 1"},
                                                    {150, "AR 1"},
                                                    {151, "DP 1"}})
    EXPECT_EQ(CellText(image, c.position), c.text) << c.position;
  EXPECT_EQ(CellColumn(0), 32);
  EXPECT_EQ(CellColumn(7), 74);
  EXPECT_EQ(CellRow(151), 20);
}

// A landing on a label is corrected by one step forward, whichever way the key went: 123 + 8 = 131
// gives 132, and 137 - 1 = 136 gives 137 again.
TEST(RegisterImageTest, TheEditCursorStepsOverLabelsAndWraps) {
  struct Case {
    int from;
    int key;
    int to;
  };
  for (const Case& c : std::initializer_list<Case>{
           {127, 77, 129},  // 128 is a label
           {3, 72, 151},    // below 0
           {150, 80, 0},    // above 151
           {151, 77, 0},
           {0, 75, 151},
           {123, 80, 131 + 1},  // onto the STACK label
           {137, 75, 137},      // back onto the AR0 label, which moves on again
           {10, 80, 18},
           {10, 72, 2},
           {10, 13, 10},    // Enter does not move
           {10, 'x', 10},
       })
    EXPECT_EQ(MoveEditCursor(c.from, c.key), c.to) << c.from << " key " << c.key;
}

TEST(RegisterImageTest, MonitorFilesMustBeWholeWordsBelow0x1000) {
  // The length is given because the literal starts with a zero byte. Low bytes come first, so 00
  // F9 reads as 0xF900.
  const std::optional<std::vector<uint16_t>> words = MonitorWords(std::string("\x00\xF9\x96\x0F", 4));
  ASSERT_TRUE(words);
  EXPECT_EQ(*words, (std::vector<uint16_t>{0xF900, 0x0F96}));
  EXPECT_TRUE(MonitorWords(std::string(2 * 112, 'x')));   // 0xF90 to 0xFFF exactly
  EXPECT_FALSE(MonitorWords(std::string(2 * 113, 'x')));  // one word past 0xFFF
  EXPECT_FALSE(MonitorWords(std::string(3, 'x')));
}

TEST(RegisterImageTest, RegisterFilesAre152WordsAndLabelsAreWrittenAs0) {
  RegisterImage image;
  // Label positions get nonzero words too, so a 0 in the file proves that the writer blanked them.
  for (int i = 0; i < kImagePositions; ++i) image[i] = static_cast<uint16_t>(0x0101 * (i + 1));
  const std::string bytes = RegisterFileBytes(image);
  ASSERT_EQ(bytes.size(), 304u);
  EXPECT_EQ(bytes.substr(0, 2), std::string("\x01\x01", 2));
  EXPECT_EQ(bytes.substr(2 * 127, 2), std::string("\x80\x80", 2));
  for (int label : {128, 131, 136, 138, 140, 142, 144, 147, 148, 149, 150, 151})
    EXPECT_EQ(bytes.substr(2 * label, 2), std::string(2, '\0')) << label;
  EXPECT_EQ(bytes.substr(2 * 141, 2), std::string("\x8E\x8E", 2));

  const std::optional<RegisterImage> read = RegisterFileImage(bytes + "extra!");
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)[0], 0x0101);
  EXPECT_EQ((*read)[146], 0x9393);
  EXPECT_EQ((*read)[128], 0);
  // 302 is even, so this refusal rests on the size alone, while the 310 bytes above were accepted.
  EXPECT_FALSE(RegisterFileImage(bytes.substr(0, 302)));  // shorter than 304 bytes
  EXPECT_FALSE(RegisterFileImage(bytes + "x"));           // odd length
}

}  // namespace
}  // namespace quarn
