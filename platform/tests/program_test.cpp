// What every program does at its top: the standard descriptors it is started without, and the end
// of a run whose memory ran out.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <new>

#include "platform/program.h"
#include "platform/worklock.h"
#include "testing/scratch_folder.h"

namespace quarn {
namespace {

const ProgramInfo kProgram{"prog", "prog\n"};

// Runs `body` in a child whose standard error goes to the file "stderr.txt"; its exit status.
int InChild(const std::function<int()>& body) {
  pid_t child = fork();
  if (child == 0) {
    int log = open("stderr.txt", O_CREAT | O_WRONLY | O_TRUNC, 0600);
    dup2(log, 2);
    close(log);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Started with standard output closed, the first file the program opened took descriptor 1 and
// received the console's text. Now that file gets a number of its own, and the console's text
// fails to be written, as on an unwritable output.
TEST(StandardDescriptors, AClosedStandardOutputIsNoFileOfTheRunAndFailsToBeWritten) {
  testing::ScratchFolder folder;
  int status = InChild([] {
    close(1);
    char name[] = "prog";
    char* argv[] = {name, nullptr};
    if (AnswerStandardOption(kProgram, 1, argv)) return 3;
    int work = open("work.dat", O_CREAT | O_RDWR, 0600);
    if (work <= 2) return 4;
    std::printf("console text\n");
    std::fflush(stdout);  // the write fails here, long before the end: only the error flag stays
    return FinishProgram(kProgram, 0);
  });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(folder.Read("work.dat"), "");
  EXPECT_EQ(folder.Read("stderr.txt"), "prog: standard output: Bad file descriptor\n");
}

TEST(StandardDescriptors, AClosedStandardErrorIsNoFileOfTheRun) {
  testing::ScratchFolder folder;
  int status = InChild([] {
    close(2);
    char name[] = "prog";
    char* argv[] = {name, nullptr};
    if (AnswerStandardOption(kProgram, 1, argv)) return 3;
    int map = open("prog.map", O_CREAT | O_RDWR, 0600);
    std::fprintf(stderr, "prog.ctl:1: error: diagnostics\n");
    return map <= 2 ? 4 : 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(folder.Read("prog.map"), "");
}

// Memory that runs out ends the run at its top with one line, status 2, and nothing left behind:
// neither the hidden file of an output nor a work file the run made; the old output stays.
TEST(MemoryExhausted, TheRunEndsWithOneLineAndItsFilesRemoved) {
  testing::ScratchFolder folder;
  folder.Write("prog.lst", "old listing");
  int status = InChild([] {
    return RunWithinMemory(kProgram, []() -> int {
      OutputFile listing;
      WorkFileLock work;
      IoError error;
      if (!CreateOutput(listing, "PROG.LST", error) || !LockWorkFile(work, "$TEMP.DAT", error)) return 3;
      std::fputs("half a listing", listing.stream);
      throw std::bad_alloc();
    });
  });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(folder.Read("stderr.txt"), "prog: out of memory\n");
  EXPECT_EQ(folder.Read("prog.lst"), "old listing");
  EXPECT_FALSE(folder.Exists("$temp.dat"));
  EXPECT_EQ(std::system("test $(ls -A | wc -l) -eq 2"), 0);
}

}  // namespace
}  // namespace quarn
