#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/tests/scratch_folder.h"

namespace quarn {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  static void Make(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string Contents(const std::string& path) {
    std::string text;
    IoError error;
    ReadWholeFile(path, text, error);
    return text;
  }
  testing::ScratchFolder folder_;
};

TEST_F(FilesTest, NamesMapCaseInsensitivelyWithExactMatchFirst) {
  Make("prog.asm", "lower");
  Make("Prog.ASM", "mixed");
  mkdir("Src", 0777);
  Make("Src/Lib.Asm", "lib");
  EXPECT_EQ(ExistingPath("PROG.ASM"), "prog.asm");  // no exact match: the first case-insensitive one
  EXPECT_EQ(ExistingPath("Prog.ASM"), "Prog.ASM");
  EXPECT_EQ(ExistingPath("SRC/LIB.ASM"), "Src/Lib.Asm");
  EXPECT_EQ(ExistingPath("MISSING.ASM"), "MISSING.ASM");
}

TEST_F(FilesTest, NewFilesAreLowerCaseAndOldOnesAreReplacedInPlace) {
  mkdir("Out", 0777);
  Make("Out/Prog.LST", "old");
  EXPECT_EQ(CreationPath("OUT/PROG.LST"), "Out/Prog.LST");
  EXPECT_EQ(CreationPath("OUT/PROG.MPO"), "Out/prog.mpo");
  IoError error;
  ASSERT_TRUE(WriteWholeFile("OUT/PROG.LST", "new", error));
  EXPECT_EQ(Contents("Out/Prog.LST"), "new");
  EXPECT_FALSE(FileExists("out/prog.lst.tmp"));
}

TEST_F(FilesTest, ALinkIsWrittenThrough) {
  mkdir("real", 0777);
  Make("real/data.fix", "old");
  ASSERT_EQ(symlink("real/data.fix", "link.fix"), 0);
  IoError error;
  ASSERT_TRUE(WriteWholeFile("LINK.FIX", "new", error));
  struct stat status;
  ASSERT_EQ(lstat("link.fix", &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(Contents("real/data.fix"), "new");
}

TEST_F(FilesTest, NulIsTheNullDeviceWithAnyExtensionAndCase) {
  for (const char* name : {"NUL", "nul.lst", "Nul.MPO", "dir/NUL.X"}) EXPECT_TRUE(IsNullDevice(name)) << name;
  for (const char* name : {"NULL", "ANUL.LST", "NU"}) EXPECT_FALSE(IsNullDevice(name)) << name;
  IoError error;
  EXPECT_TRUE(WriteWholeFile("NUL.LST", "discarded", error));
  EXPECT_FALSE(FileExists("nul.lst"));
}

TEST_F(FilesTest, AnAbandonedOutputLeavesTheOldFileAndNoScratch) {
  Make("data.fix", "old");
  OutputFile file;
  IoError error;
  ASSERT_TRUE(CreateOutput(file, "DATA.FIX", error));
  std::fputs("half", file.stream);
  AbandonOutput(file);
  EXPECT_EQ(Contents("data.fix"), "old");
  EXPECT_EQ(std::system("test $(ls -A | wc -l) -eq 1"), 0);
}

TEST_F(FilesTest, FailuresNameTheFileAndTheReason) {
  std::string text;
  IoError error;
  EXPECT_FALSE(ReadWholeFile("NONE.TXT", text, error));
  EXPECT_EQ(IoErrorText(error), "NONE.TXT: No such file or directory");
  mkdir("folder", 0777);
  EXPECT_FALSE(WriteWholeFile("FOLDER", "x", error));
  EXPECT_EQ(IoErrorText(error), "FOLDER: Is a directory");
  EXPECT_FALSE(WriteWholeFile("nodir/x.txt", "x", error));
  EXPECT_EQ(IoErrorText(error), "nodir/x.txt: No such file or directory");
}

}  // namespace
}  // namespace quarn
