// The Compile image: the data words of an object's records, and the files around them. The records
// are written here item by item; Record closes each as the assembler does, with its checksum.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/scratch_folder.h"
#include "workbench/object_image.h"

namespace quarn {
namespace {

// The items, "7", the checksum (the two's complement of the sum of every character up to and with
// the "7"), "F", blanks to column 72 and the identifier with the sequence number over its end.
std::string Record(const std::string& items, const std::string& identifier = "PROG", int sequence = 1) {
  // The "7" goes on before the summing, so it counts in the checksum. With no items the sum is
  // just 0x37 and the record starts "7FFC9F".
  std::string record = items + "7";
  unsigned sum = 0;
  for (char c : record) sum += static_cast<unsigned char>(c);
  char checksum[5];
  // The outer mask matters when the low 16 bits of the sum are zero: 0x10000 would print five
  // digits, where the field and the buffer hold four.
  std::snprintf(checksum, sizeof checksum, "%04X", (0x10000 - (sum & 0xFFFF)) & 0xFFFF);
  record += std::string(checksum) + "F";
  // This pads but would also cut: "7", the checksum and "F" take six columns, so items may be at
  // most 66 characters long or the checksum is lost.
  record.resize(72, ' ');
  std::string columns = (identifier + "        ").substr(0, 8);
  const std::string number = std::to_string(sequence);
  // The number overwrites the padding from the right, so PROG with sequence 2 gives "PROG   2".
  // Columns 73 to 80 are then full and the newline stands at index 80, where the CR LF case
  // replaces it.
  columns.replace(8 - number.size(), number.size(), number);
  return record + columns + "\n";
}

// The colon in the first column ends a module. Two good records without this line after them count
// as damaged at record 2.
const std::string kEnd = ":      PROG      01-01-80  00:00:00    ASMQUARN  PC2.1 84.107\n";

struct ReadCase {
  const char* what;
  std::string object;
  std::vector<std::uint16_t> words;  // looked at when the object is whole
  // 0 for a whole object, otherwise the number of the bad record, counted from 1; an empty file
  // gives 1.
  int damagedRecord;
};

TEST(ObjectImageTest, EveryItemThatPutsAWordInMemoryGivesItInFileOrder) {
  // Bad tags and digits go through Record, so their checksum is right and only the item can be
  // refused. Checksum faults are written out by hand or patched in: after 13 characters of K item
  // and 5 of B item come "7" at index 18, the checksum at 19 to 22 and "F" at 23, the character
  // blanked below.
  const ReadCase cases[] = {
      {"data and instruction items, their first word; E and ! their offset and word",
       Record("K0009PROG    A0000B1111C2222T3333N44440001E00000005") +
           Record("%5555007F#6666007F&777700011FFF!00008888007F", "PROG", 2) + kEnd,
       {0x1111, 0x2222, 0x3333, 0x4444, 0x0005, 0x5555, 0x6666, 0x7777, 0x8888}, 0},
      {"headers, sections, symbols, load addresses and entry points put no word",
       Record("K0001PROG    M0002$DATA 0000U0000LOADME40000EXTRNAV0000SECOND") +
           Record("H0001ABSOLUG0002RELATVJ0003DATREL0000600040NEDEF5000501RDEF", "PROG", 2) +
           Record("W0006DDEF  000090100A0000S0000P00000001B7F801010020000", "PROG", 3) + kEnd,
       {0x7F80}, 0},
      {"an identifier full of T, B and C is only a name: IDT 'TDBG' and ADD 0",
       Record("K0002TDBG    A0000B0000BF900", "TDBG") + kEnd, {0x0000, 0xF900}, 0},
      {"every module of the file, with CR LF line ends, up to a Ctrl-Z",
       Record("K0001ONE     B0001", "ONE") + kEnd +
           Record("K0001TWO     B0002", "TWO").replace(80, 1, "\r\n") + ":      TWO\r\n\x1A" "junk",
       {0x0001, 0x0002}, 0},
      {"a record of nothing but its checksum, as the end of a module writes it",
       Record("K0000SUM     ", "SUM") + Record("", "SUM", 2) + kEnd, {}, 0},
      {"an unknown tag", Record("K0001PROG    B1111") + Record("Z1234", "PROG", 2) + kEnd, {}, 2},
      {"a lower-case digit", Record("K0001PROG    B12ab") + kEnd, {}, 1},
      {"an item past column 72",
       "K0001PROG    B1111B1111B1111B1111B1111B1111B1111B1111B1111B1111B1111B11117\n" + kEnd, {}, 1},
      {"a wrong checksum", "K0001PROG    B11117FFFFF\n" + kEnd, {}, 1},
      {"no F after the checksum", Record("K0001PROG    B1111").replace(23, 1, " ") + kEnd, {}, 1},
      {"a record without a checksum", "K0001PROG    B1111\n" + kEnd, {}, 1},
      {"a file cut off before the end of its module",
       Record("K0001PROG    B1111") + Record("B2222", "PROG", 2), {}, 2},
      {"an empty file", "", {}, 1},
  };
  for (const ReadCase& c : cases) {
    const ObjectDataWords found = ReadObjectDataWords(c.object);
    EXPECT_EQ(found.damagedRecord, c.damagedRecord) << c.what;
    // For a damaged object only the record number is checked; the words found up to then are left
    // open.
    if (c.damagedRecord == 0) {
      EXPECT_EQ(found.words, c.words) << c.what;
    }
  }
}

class ObjectImageFileTest : public ::testing::Test {
 protected:
  testing::ScratchFolder folder_;
};

TEST_F(ObjectImageFileTest, WordsAreWrittenLowByteFirstBesideTheObject) {
  // Written under another case, as a DOS user may have named it.
  folder_.Write("PROG.MPO", Record("K0002PROG    A0000B0F9AC1234") + kEnd);
  EXPECT_EQ(WriteObjectImage("prog").outcome, ImageOutcome::kWritten);
  // 0x0F9A becomes 9A 0F and 0x1234 becomes 34 12; the A item adds nothing.
  EXPECT_EQ(folder_.Read("prog.dat"), std::string("\x9A\x0F\x34\x12", 4));
}

TEST_F(ObjectImageFileTest, WhatTheObjectLacksIsSaidAndADamagedOneLeavesTheOldImage) {
  folder_.Write("prog.dat", "old");
  EXPECT_EQ(WriteObjectImage("prog").outcome, ImageOutcome::kNoObject);
  EXPECT_EQ(folder_.Read("prog.dat"), "old");

  // The first record is good and holds a word, yet the old image must stay: one bad record stops
  // the whole write.
  folder_.Write("prog.mpo", Record("K0001PROG    B1111") + "K0001PROG    B22227FFFFF\n" + kEnd);
  const ObjectImage damaged = WriteObjectImage("prog");
  EXPECT_EQ(damaged.outcome, ImageOutcome::kDamaged);
  EXPECT_EQ(damaged.damagedRecord, 2);
  EXPECT_EQ(folder_.Read("prog.dat"), "old");

  // This object is whole but has no data item, so unlike the two cases above it does replace the
  // old image, with an empty one.
  folder_.Write("prog.mpo", Record("K0000PROG    ") + kEnd);
  EXPECT_EQ(WriteObjectImage("prog").outcome, ImageOutcome::kNoDataWords);
  // Reading a missing file also gives an empty string, so the file's presence is checked
  // separately.
  EXPECT_TRUE(folder_.Exists("prog.dat"));
  EXPECT_EQ(folder_.Read("prog.dat"), "");
}

TEST_F(ObjectImageFileTest, AnImageThatCannotBeWrittenIsSaid) {
  folder_.Write("sub/prog.mpo", Record("K0001PROG    B1234") + kEnd);
  // A file inside prog.dat makes that name a directory, which cannot be opened for writing
  // whatever the user's rights.
  folder_.Write("sub/prog.dat/inside", "a directory stands where the image should go");
  const ObjectImage image = WriteObjectImage("sub/prog");
  EXPECT_EQ(image.outcome, ImageOutcome::kNotWritten);
  EXPECT_FALSE(image.error.reason.empty());
}

}  // namespace
}  // namespace quarn
