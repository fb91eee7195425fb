#include "platform/worklock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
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
  DeleteWorkFile(first, "$TEMP.DAT");
  waiting.join();
  EXPECT_TRUE(locked);
  ASSERT_GE(second.fd, 0);
  EXPECT_EQ(InodeOf(second.fd), InodeOf("$temp.dat"));
  UnlockWorkFile(second);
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
