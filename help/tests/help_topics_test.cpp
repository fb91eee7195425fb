/*
 * Checks ReadHelpTopic on small files written through folder_, then the keyword table, then the
 * kit's help file. The fixture tests pass bare file names, so they rely on those names resolving
 * to what folder_ wrote. The last test parses the help file itself first and then reads each topic
 * through ReadHelpTopic, so both views of the format must agree.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "testing/scratch_folder.h"
#include "help/help_topics.h"

namespace quarn {
namespace {

using Status = HelpTopic::Status;
using Lines = std::vector<std::string>;

class HelpTopicsTest : public ::testing::Test {
 protected:
  testing::ScratchFolder folder_;
};

TEST_F(HelpTopicsTest, TheFirstLineThatIsTheKeywordStartsItsTopic) {
  // The ADD topic ends its lines with "\r\n" while the expected lines hold no "\r", so the reader
  // must drop it before lines are compared. The empty line in the first LAC topic must survive,
  // since only "#" closes a topic.
  folder_.Write("help.hlp",
                "notes outside topics are ignored\n"
                "LAC\nnot this one: the trailing blank is missing\n#\n"
                "ADD \r\nadds\r\n#\r\n"
                "LAC \nloads\n\n#\n"
                "LAC \na second LAC topic is never reached\n#\n"
                "    \nthe blank cells' topic\n#\n");
  struct {
    const char* keyword;
    Status status;
    Lines lines;
  } cases[] = {
      {"LAC ", Status::kComplete, {"loads", "", "#"}},
      {"ADD ", Status::kComplete, {"adds", "#"}},
      {"    ", Status::kComplete, {"the blank cells' topic", "#"}},
      {"SUB ", Status::kMissing, {}},
  };
  for (const auto& c : cases) {
    HelpTopic topic = ReadHelpTopic("help.hlp", c.keyword);
    EXPECT_EQ(topic.status, c.status) << c.keyword;
    EXPECT_EQ(topic.lines, c.lines) << c.keyword;
  }
}

TEST_F(HelpTopicsTest, ATopicWithoutItsEndStopsAtTheEndOfTheFile) {
  // The last line has no newline and must still be delivered.
  folder_.Write("help.hlp", "ABS \nfirst\nsecond");
  HelpTopic topic = ReadHelpTopic("help.hlp", "ABS ");
  EXPECT_EQ(topic.status, Status::kUnclosed);
  EXPECT_EQ(topic.lines, (Lines{"first", "second"}));
}

TEST_F(HelpTopicsTest, AMissingFileGivesNothing) {
  HelpTopic topic = ReadHelpTopic("nothing.hlp", "ABS ");
  EXPECT_EQ(topic.status, Status::kNoFile);
  EXPECT_TRUE(topic.lines.empty());
}

TEST(HelpTopicsTableTest, TheGridHoldsEachKeywordOnceInItsBlock) {
  std::set<std::string_view> seen;
  int blanks = 0;
  for (int i = 0; i < kHelpKeywordCount; ++i) {
    std::string_view keyword = kHelpKeywords[i];
    ASSERT_EQ(keyword.size(), 4u) << i;
    if (keyword == "    ") {
      ++blanks;
      continue;
    }
    EXPECT_TRUE(seen.insert(keyword).second) << keyword;
  }
  // The blanks fill each block's last row: 60 names in 64 cells, then 27 in 32 twice, which leaves
  // 4, 5 and 5.
  EXPECT_EQ(blanks, 4 + 5 + 5);
  EXPECT_EQ(kHelpKeywords[59], "ZALS");
  EXPECT_EQ(kHelpKeywords[64], "AORG");
  EXPECT_EQ(kHelpKeywords[90], "UNL ");
  EXPECT_EQ(kHelpKeywords[96], "ADJU");
  EXPECT_EQ(kHelpKeywords[122], "TRAC");
}

// The kit's own help file: every keyword has a complete topic, the topic's first line is the one
// the reader finds (no text line of another topic is a keyword), and every line fits the data pane
// without touching its last column, which would scroll the pane at its foot.
TEST(HelpFileTest, EveryKeywordHasATopicThatFitsTheScreen) {
  const std::string file = std::string(QUARN_SOURCE_DIR) + "/workbench/kordinwb.hlp";
  std::ifstream in(file);
  ASSERT_TRUE(in) << file;
  std::set<std::string> keywords(kHelpKeywords.begin(), kHelpKeywords.end());
  std::set<std::string> headings;
  bool inside = false;
  std::string line;
  // std::getline splits at "\n" only, so a "\r" would stay in the line, add to its length and keep
  // a heading from equaling its keyword.
  for (int number = 1; std::getline(in, line); ++number) {
    EXPECT_LE(line.size(), 49u) << "line " << number;
    if (!inside) {
      if (keywords.count(line)) {
        EXPECT_TRUE(headings.insert(line).second) << "second topic for " << line;
        inside = true;
      }
      continue;
    }
    // ReadHelpTopic takes the first equal line wherever it stands, so a keyword inside an earlier
    // topic would hide the real heading.
    EXPECT_FALSE(keywords.count(line)) << "line " << number << " would start a topic";
    if (line == "#") inside = false;
  }
  EXPECT_FALSE(inside) << "the last topic has no end";
  for (std::string_view keyword : kHelpKeywords) {
    if (keyword == "    ") continue;
    HelpTopic topic = ReadHelpTopic(file, keyword);
    EXPECT_EQ(topic.status, Status::kComplete) << keyword;
    // The closing "#" counts, so four lines mean at least three of text.
    EXPECT_GE(topic.lines.size(), 4u) << keyword;
  }
}

}  // namespace
}  // namespace quarn
