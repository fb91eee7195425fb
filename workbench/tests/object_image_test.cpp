#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/scratch_folder.h"
#include "workbench/object_image.h"

namespace quarn {
namespace {

struct ScanCase {
  const char* what;
  std::string significant;
  std::vector<std::uint16_t> words;
};

TEST(ObjectImageTest, ScanFindsTheDataWordsAfterTheFirstT) {
  const ScanCase cases[] = {
      {"a data tag right after a field is another field; 7 ends the record",
       "TB0F9AC12347", {0x0F9A, 0x1234}},
      {"the first T in the second record skips the first record's words",
       "K0000SUM90000B11117F00FSUM1" "90000T0000B22227ABCDFSUM2", {0x2222}},
      {"after a checksum nothing counts until the next T", "TB11117ABCDFB2222", {0x1111}},
      {"the next T starts counting again", "TB11117ABCDFTB2222", {0x1111, 0x2222}},
      {"a two-word item gives its first word; the rest is scanned as text",
       "T#12345678B0001", {0x1234, 0x0001}},
      {"a program-relative field and its mask", "T%ABCD007FC0002", {0xABCD, 0x0002}},
      {"a non-hex digit repeats the one before it, 0 at the start", "TBz12x7", {0x0122}},
      {"lower-case digits are not hex digits", "TBabcd7", {0x0000}},
      {"the digit repeated may come from the field before", "TB123zCzzzz7", {0x1233, 0x3333}},
      {"the end-of-module tag ends the scan", "TB1111:B2222", {0x1111}},
      {"a field cut off by the end of the bytes gives nothing", "TB1111B12", {0x1111}},
      {"a field ending at the last byte counts", "TB1234", {0x1234}},
      {"no T anywhere: no words", "K0000SUM90000B7E01B50017F26AF:", {}},
      {"nothing at all", "", {}},
  };
  for (const ScanCase& c : cases) EXPECT_EQ(ScanDataWords(c.significant), c.words) << c.what;
}

TEST(ObjectImageTest, SignificantBytesDropFillersAndEndAtTheColon) {
  EXPECT_EQ(SignificantObjectBytes(std::string("A B\0C\xFF" "D:EF", 9)), "ABCD:");
  EXPECT_EQ(SignificantObjectBytes(std::string(20000, 'B')).size(), kObjectBufferSize);
}

class ObjectImageFileTest : public ::testing::Test {
 protected:
  testing::ScratchFolder folder_;
  IoError error_;
};

TEST_F(ObjectImageFileTest, WordsAreWrittenLowByteFirstBesideTheObject) {
  // Written under another case, as a DOS user may have named it.
  folder_.Write("PROG.MPO", "K0000TEST    B0F9AC12347ABCDF   TEST   1\n:      TEST    ...   TEST   2\n");
  ASSERT_EQ(WriteObjectImage("prog", error_), ImageOutcome::kWritten);
  EXPECT_EQ(folder_.Read("prog.dat"), std::string("\x9A\x0F\x34\x12", 4));
}

TEST_F(ObjectImageFileTest, AnObjectThatCannotBeOpenedWritesNoImage) {
  folder_.Write("prog.dat", "old");
  EXPECT_EQ(WriteObjectImage("prog", error_), ImageOutcome::kNoObject);
  EXPECT_EQ(folder_.Read("prog.dat"), "old");
}

TEST_F(ObjectImageFileTest, AnObjectWithoutWordsGivesAnEmptyImage) {
  folder_.Write("prog.mpo", "K0000SUM     7F26AF   SUM    1\n:      SUM\n");
  folder_.Write("prog.dat", "old");
  ASSERT_EQ(WriteObjectImage("prog", error_), ImageOutcome::kWritten);
  EXPECT_TRUE(folder_.Exists("prog.dat"));
  EXPECT_EQ(folder_.Read("prog.dat"), "");
}

TEST_F(ObjectImageFileTest, ALongObjectWithoutColonIsScannedToTheBufferEnd) {
  // "T" and 2000 fields fill the 10001 bytes exactly; the 1000 fields after them are never read.
  std::string object = "T";
  for (int i = 0; i < 3000; ++i) object += "B1111";
  folder_.Write("long.mpo", object);
  ASSERT_EQ(WriteObjectImage("long", error_), ImageOutcome::kWritten);
  std::string image = folder_.Read("long.dat");
  EXPECT_EQ(image.size(), 2 * 2000u);
  EXPECT_EQ(image.substr(0, 4), "\x11\x11\x11\x11");
}

TEST_F(ObjectImageFileTest, AnImageThatCannotBeWrittenIsSaid) {
  folder_.Write("sub/prog.mpo", "TB1234");
  folder_.Write("sub/prog.dat/inside", "a directory stands where the image should go");
  EXPECT_EQ(WriteObjectImage("sub/prog", error_), ImageOutcome::kNotWritten);
  EXPECT_FALSE(error_.reason.empty());
}

}  // namespace
}  // namespace quarn
