// Both converters run whole, in a fresh folder, on small fixture files; in-process for the dialogue
// and as built programs for what only the process shows (messages on stderr, exit status).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "converters/convert.h"
#include "platform/files.h"
#include "testing/console_capture.h"
#include "testing/scratch_folder.h"

namespace quarn {
namespace {

class ConverterTest : public ::testing::Test {
 protected:
  void Make(const std::string& path, const std::string& bytes) { folder_.Write(path, bytes); }
  std::string Bytes(const std::string& path) { return folder_.Read(path); }
  bool Exists(const std::string& path) { return folder_.Exists(path); }

  // Runs a converter with console input `typed`; returns the console transcript.
  std::string Run(int (*program)(Console&, const std::vector<std::string>&),
                  std::vector<std::string> arguments, std::string typed = "") {
    testing::ConsoleCapture capture(typed);
    status_ = program(capture.console, arguments);
    return capture.Output();
  }

  // Runs a built program with its output in files; returns what it wrote on stderr.
  std::string Spawn(const std::string& arguments, const std::string& shellPrefix = "") {
    std::string command = shellPrefix + QUARN_BINARY_DIR + "/converters/" + arguments +
                          " </dev/null >stdout.txt 2>stderr.txt";
    int result = std::system(command.c_str());
    status_ = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    std::string errors = Bytes("stderr.txt");
    std::remove("stdout.txt");
    std::remove("stderr.txt");
    return errors;
  }

  testing::ScratchFolder folder_;
  int status_ = -1;
};

const std::string kWords = std::string("\x00\x40\x00\xC0\x00\x20", 6);

TEST_F(ConverterTest, TheThreeCommandLineForms) {
  Make("in.txt", "0.5\n-0.5\n2.5E-1");
  EXPECT_EQ(Run(RunTextToFixed, {"in.txt", "two.fix"}), "");
  EXPECT_EQ(Run(RunTextToFixed, {"in.txt"}, "one.fix\n"), "Enter output filename : one.fix\n");
  EXPECT_EQ(Run(RunTextToFixed, {}, "in.txt\nnone.fix\n"),
            "Enter input  filename : in.txt\nEnter output filename : none.fix\n");
  for (const char* name : {"two.fix", "one.fix", "none.fix"}) EXPECT_EQ(Bytes(name), kWords) << name;
  EXPECT_EQ(status_, 0);
}

TEST_F(ConverterTest, TextToFixedLinesAndNames) {
  Make("Samples.TXT", "0.25 \n\n1.5\r\n-1\n0.0000306\x1Aignored\n");
  EXPECT_EQ(Run(RunTextToFixed, {"SAMPLES.TXT", "OUT.FIX"}), "");
  EXPECT_EQ(Bytes("out.fix"), std::string("\x00\x00\x00\x00\xFF\x7F\x01\x80\x01\x00", 10));
  Make("empty.txt", "");
  Run(RunTextToFixed, {"empty.txt", "empty.fix"});
  EXPECT_EQ(Bytes("empty.fix"), std::string(2, '\0'));  // an empty file is one empty line
}

TEST_F(ConverterTest, MoreThanTheOldTableSizeIsConvertedWhole) {
  std::string lines;
  for (int i = 0; i < 2000; ++i) lines += "0.5\n";
  Make("many.txt", lines);
  Run(RunTextToFixed, {"many.txt", "many.fix"});
  EXPECT_EQ(Bytes("many.fix").size(), 4000u);
  Run(RunFixedToText, {"many.fix", "many.txt"});
  EXPECT_EQ(Bytes("many.txt").size(), 2000u * 25);
}

TEST_F(ConverterTest, FixedToTextLinesEndInCarriageReturnLineFeed) {
  Make("in.fix", std::string("\x00\x40\xFF\xFF\x00\x80", 6));
  EXPECT_EQ(Run(RunFixedToText, {"in.fix", "out.txt"}), "");
  EXPECT_EQ(Bytes("out.txt"),
            " 5.00000000000000E-0001\r\n-3.05175781250000E-0005\r\n 0.00000000000000E+0000\r\n");
}

TEST_F(ConverterTest, RoundTripGivesTheTruncatedValues) {
  Make("in.txt", "0.3\n-0.99999\n");
  Run(RunTextToFixed, {"in.txt", "mid.fix"});
  Run(RunFixedToText, {"mid.fix", "out.txt"});
  EXPECT_EQ(Bytes("out.txt"), " 2.99987792968750E-0001\r\n-9.99969482421875E-0001\r\n");
}

TEST_F(ConverterTest, BadInputLeavesTheOutputAsItWas) {
  Make("old.out", "precious");
  Make("odd.fix", std::string("\x00\x40\x01", 3));
  Make("empty.fix", "");
  for (const char* input : {"odd.fix", "empty.fix", "missing.fix"}) {
    Run(RunFixedToText, {input, "old.out"});
    EXPECT_EQ(status_, 1) << input;
    EXPECT_EQ(Bytes("old.out"), "precious") << input;
  }
  Run(RunTextToFixed, {"missing.txt", "new.fix"});
  EXPECT_EQ(status_, 1);
  EXPECT_FALSE(Exists("new.fix"));
  Run(RunTextToFixed, {}, "");  // the console ends before a name is given
  EXPECT_EQ(status_, 1);
}

TEST_F(ConverterTest, ProgramsReportErrorsAndAnswerHelpAndVersion) {
  EXPECT_EQ(Spawn("txt2fix missing.txt out.fix"), "txt2fix: missing.txt: No such file or directory\n");
  EXPECT_EQ(status_, 1);
  Make("odd.fix", "x");
  EXPECT_EQ(Spawn("fix2txt odd.fix out.txt"),
            "fix2txt: odd.fix: odd number of bytes: the last word is incomplete\n");
  EXPECT_EQ(status_, 1);
  EXPECT_EQ(Spawn("fix2txt a b c"), "usage: fix2txt [input [output]]\n");
  EXPECT_EQ(status_, 1);
  mkdir("dir", 0777);
  Make("in.txt", "0.5\n");
  EXPECT_EQ(Spawn("txt2fix in.txt dir"), "txt2fix: dir: Is a directory\n");
  EXPECT_FALSE(Exists("out.fix"));
  EXPECT_EQ(Spawn("txt2fix --version"), "");
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(Spawn("fix2txt --help"), "");
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(Spawn("txt2fix in.txt out.fix"), "");
  EXPECT_EQ(Bytes("out.fix"), std::string("\x00\x40", 2));
}

TEST_F(ConverterTest, EndlessDevicesAndBlankNamesAreRefused) {
  EXPECT_EQ(Spawn("fix2txt /dev/zero z.txt"), "fix2txt: /dev/zero: not a regular file\n");
  EXPECT_EQ(status_, 1);
  EXPECT_EQ(Spawn("txt2fix /dev/zero z.fix"), "txt2fix: /dev/zero: not a regular file\n");
  EXPECT_EQ(status_, 1);
  EXPECT_FALSE(Exists("z.txt") || Exists("z.fix"));
  EXPECT_EQ(Run(RunTextToFixed, {}, "\n\n"), "Enter input  filename : \n");
  EXPECT_EQ(status_, 1);
  // A name longer than the console's line is refused, not cut to the name of another file.
  Make(std::string(80, 'a'), "0.5\n");
  Run(RunTextToFixed, {}, std::string(81, 'a') + "\nout.fix\n");
  EXPECT_EQ(status_, 1);
  EXPECT_FALSE(Exists("out.fix"));
}

TEST_F(ConverterTest, AnOutputDeviceIsWrittenAndItsFailureReported) {
  Make("in.txt", "0.5\n");
  const std::string device = folder_.FullDevice();
  ASSERT_FALSE(device.empty());
  EXPECT_EQ(Spawn("txt2fix in.txt " + device), "txt2fix: " + device + ": No space left on device\n");
  EXPECT_EQ(status_, 1);
  EXPECT_EQ(Spawn("txt2fix in.txt /proc/self/fd/1"), "");
  EXPECT_EQ(status_, 0);
}

// Under a file-size limit a write fails instead of killing the converter, so the hidden file goes
// and the reason is said like that of any other write failure.
TEST_F(ConverterTest, AFileSizeLimitIsAWriteErrorThatLeavesNothing) {
  std::string samples;
  for (int i = 0; i < 4000; ++i) samples += "0.25\n";
  Make("in.txt", samples);  // 8000 bytes of words, past a limit of two 512-byte blocks
  EXPECT_EQ(Spawn("txt2fix in.txt out.fix", "ulimit -f 2; "), "txt2fix: out.fix: File too large\n");
  EXPECT_EQ(status_, 1);
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_EQ(entry.path().filename(), "in.txt");
}

// An input that never ends before much has passed (a FIFO fed by a writer) is converted as it
// comes: the converter's memory stays that of one block, not of the whole input and its text.
TEST_F(ConverterTest, AStreamIsConvertedInBoundedMemory) {
  ASSERT_EQ(mkfifo("feed.fix", 0600), 0);
  // The sanitizer's quarantine of freed blocks would otherwise count as the program's memory.
  std::string command = "head -c 8000000 /dev/zero > feed.fix & ASAN_OPTIONS=quarantine_size_mb=4 " +
                        std::string(QUARN_BINARY_DIR) + "/converters/fix2txt feed.fix NUL";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Held whole, the 8 MB of words and their 100 MB of text would pass this by far.
  EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "kilobytes";
}

}  // namespace
}  // namespace quarn
