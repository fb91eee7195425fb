#include "platform/worklock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/clock.h"
#include "testing/scratch_folder.h"

namespace quarn {
namespace {

ino_t InodeOf(int fd) {
  struct stat status;
  fstat(fd, &status);
  return status.st_ino;
}

ino_t InodeOf(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 ? status.st_ino : 0;
}

TEST(WorkFileLock, ASecondRunWaitsAndThenLocksTheFileTheNameStandsFor) {
  testing::ScratchFolder folder;
  WorkFileLock first;
  IoError error;
  ASSERT_TRUE(LockWorkFile(first, "$TEMP.DAT", error));
  EXPECT_TRUE(folder.Exists("$temp.dat"));

  std::atomic<bool> locked = false;
  WorkFileLock second;
  std::thread waiting([&] {
    LockWorkFile(second, "$TEMP.DAT", error);
    locked = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(locked);  // the first run still holds it

  // The first run ends by deleting its work file: the waiting run must not keep a lock on the
  // deleted one, but on the file the name stands for now.
  DeleteWorkFile(first);
  waiting.join();
  EXPECT_TRUE(locked);
  ASSERT_GE(second.fd, 0);
  EXPECT_EQ(InodeOf(second.fd), InodeOf("$temp.dat"));
  UnlockWorkFile(second);
}

// Anyone who can write the folder can put something under a work file's name before the run; the
// run must neither write through it nor take it. Each is refused by name and left as it was.
TEST(WorkFileLock, WhatIsNotAPlainFileOfTheUsersIsRefused) {
  testing::ScratchFolder folder;
  folder.Write("precious.txt", "keep me");
  ASSERT_EQ(chown("precious.txt", 0, 0), 0);
  struct Case {
    const char* what;
    std::function<int()> make;
    const char* reason;
  };
  const Case cases[] = {
      {"a link", [] { return symlink("precious.txt", "$temp.dat"); },
       "not a regular file (a link, a folder, a FIFO or a device)"},
      {"a dangling link", [] { return symlink("nowhere.txt", "$temp.dat"); },
       "not a regular file (a link, a folder, a FIFO or a device)"},
      {"a FIFO", [] { return mkfifo("$temp.dat", 0600); },
       "not a regular file (a link, a folder, a FIFO or a device)"},
      {"a folder", [] { return mkdir("$temp.dat", 0700); },
       "not a regular file (a link, a folder, a FIFO or a device)"},
      {"a hard link", [] { return link("precious.txt", "$temp.dat"); }, "has other names (hard links)"},
      {"another user's file",
       [] {
         int fd = open("$temp.dat", O_CREAT | O_WRONLY, 0666);
         return fd < 0 ? -1 : (close(fd), chown("$temp.dat", geteuid() + 1, 0));
       },
       "owned by another user"},
  };
  for (const Case& test : cases) {
    ASSERT_EQ(test.make(), 0) << test.what;
    WorkFileLock lock;
    IoError error;
    EXPECT_FALSE(LockWorkFile(lock, "$TEMP.DAT", error)) << test.what;
    EXPECT_EQ(IoErrorText(error), std::string("$TEMP.DAT: ") + test.reason) << test.what;
    EXPECT_LT(lock.fd, 0);
    EXPECT_EQ(folder.Read("precious.txt"), "keep me") << test.what;
    std::system("rm -rf '$temp.dat'");
  }
}

// The stream is had from the descriptor that was checked and locked: a name changed afterwards
// cannot redirect it.
TEST(WorkFileLock, TheLockedFileIsUsedThroughItsDescriptorAndEmptiedFirst) {
  testing::ScratchFolder folder;
  folder.Write("$nlib.dat", "left by an earlier run");
  folder.Write("precious.txt", "keep me");
  WorkFileLock lock;
  IoError error;
  ASSERT_TRUE(LockWorkFile(lock, "$NLIB.DAT", error)) << IoErrorText(error);
  ASSERT_EQ(rename("$nlib.dat", "moved.dat"), 0);
  ASSERT_EQ(symlink("precious.txt", "$nlib.dat"), 0);
  std::FILE* stream = OpenLockedWorkFile(lock);
  ASSERT_NE(stream, nullptr);
  std::fputs("records", stream);
  std::fclose(stream);
  EXPECT_EQ(folder.Read("moved.dat"), "records");
  EXPECT_EQ(folder.Read("precious.txt"), "keep me");
  UnlockWorkFile(lock);
}

// A start that fails after taking one work file removes it; a lock never taken removes nothing.
TEST(WorkFileLock, DeletingAnUntakenLockRemovesNothing) {
  testing::ScratchFolder folder;
  folder.Write("$temp.dat", "another run's");
  WorkFileLock never;
  DeleteWorkFile(never);
  EXPECT_EQ(folder.Read("$temp.dat"), "another run's");
}

// A work file in memory is written and read back as a locked one is, and never meets the file of
// its name on disk: not when it is made, not when it is deleted.
TEST(WorkFileLock, AWorkFileInMemoryLeavesTheFolderAlone) {
  testing::ScratchFolder folder;
  folder.Write("$temp.dat", "another run's");
  WorkFileLock lock;
  IoError error;
  ASSERT_TRUE(HoldMemoryWorkFile(lock, "$TEMP.DAT", error)) << IoErrorText(error);
  for (const char* records : {"first run's summaries", "second"}) {
    std::FILE* stream = OpenLockedWorkFile(lock);
    ASSERT_NE(stream, nullptr);
    std::fputs(records, stream);
    std::rewind(stream);
    char back[32] = {};
    ASSERT_NE(std::fgets(back, sizeof back, stream), nullptr);
    EXPECT_STREQ(back, records) << "emptied before each use";
    std::fclose(stream);
  }
  DeleteWorkFile(lock);
  EXPECT_EQ(folder.Read("$temp.dat"), "another run's");
  EXPECT_EQ(std::system("test $(ls -A | wc -l) -eq 1"), 0);
}

TEST(Clock, SourceDateEpochFixesTheTimeAsUtc) {
  setenv("SOURCE_DATE_EPOCH", "1000000000", 1);  // 2001-09-09 01:46:40 UTC
  DateTime now = CurrentDateTime();
  unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_EQ(now.year, 2001);
  EXPECT_EQ(now.month, 9);
  EXPECT_EQ(now.day, 9);
  EXPECT_EQ(now.hour, 1);
  EXPECT_EQ(now.minute, 46);
  EXPECT_EQ(now.second, 40);
  EXPECT_EQ(now.hundredths, 0);
}

}  // namespace
}  // namespace quarn
