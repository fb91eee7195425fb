#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/worklock.h"
#include "testing/scratch_folder.h"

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

// Lookups under another case are answered from a listing of the directory kept between opens; a
// change to the directory by anyone, even in the same second, shows in the next lookup.
TEST_F(FilesTest, AKeptListingFollowsChangesToTheDirectory) {
  mkdir("lib", 0777);
  Make("lib/first.mpo", "1");
  auto settle = [] { usleep(50000); };  // a listing of a directory changed just now is not kept
  settle();
  EXPECT_EQ(ExistingPath("LIB/FIRST.MPO"), "lib/first.mpo");
  EXPECT_EQ(ExistingPath("LIB/SECOND.MPO"), "lib/SECOND.MPO");
  Make("lib/second.mpo", "2");  // written behind the layer's back, as another program would
  EXPECT_EQ(ExistingPath("LIB/SECOND.MPO"), "lib/second.mpo");
  settle();
  EXPECT_EQ(ExistingPath("LIB/SECOND.MPO"), "lib/second.mpo");
  ASSERT_EQ(unlink("lib/first.mpo"), 0);
  EXPECT_EQ(ExistingPath("LIB/FIRST.MPO"), "lib/FIRST.MPO");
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
  // A link to a file not made yet makes that file, as the shell's ">" would, and stays a link;
  // so does a link that reaches it through another link in another folder.
  ASSERT_EQ(symlink("real/fresh.fix", "fresh.fix"), 0);
  ASSERT_EQ(symlink("../fresh.fix", "real/second.fix"), 0);
  ASSERT_TRUE(WriteWholeFile("REAL/SECOND.FIX", "made", error));
  EXPECT_EQ(Contents("real/fresh.fix"), "made");
  ASSERT_TRUE(WriteWholeFile("FRESH.FIX", "again", error));
  EXPECT_EQ(Contents("real/fresh.fix"), "again");
  for (const char* link : {"fresh.fix", "real/second.fix"}) {
    ASSERT_EQ(lstat(link, &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << link;
  }
}

// A chain of links that comes round names no file: writing through it must not put a plain file
// in place of the link.
TEST_F(FilesTest, ALoopingLinkIsRefused) {
  ASSERT_EQ(symlink("b.lst", "a.lst"), 0);
  ASSERT_EQ(symlink("a.lst", "b.lst"), 0);
  IoError error;
  EXPECT_FALSE(WriteWholeFile("A.LST", "lost", error));
  EXPECT_EQ(IoErrorText(error), "A.LST: Too many levels of symbolic links");
  struct stat status;
  ASSERT_EQ(lstat("a.lst", &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(std::system("test $(ls -A | wc -l) -eq 2"), 0);
}

// The hidden file's name is longer than the target's; a target as long as the file system allows
// must still be writable.
TEST_F(FilesTest, ANameOfTheLongestLengthCanBeWritten) {
  const std::string longest(255, 'q');
  IoError error;
  ASSERT_TRUE(WriteWholeFile(longest, "whole", error)) << IoErrorText(error);
  EXPECT_EQ(Contents(longest), "whole");
  EXPECT_EQ(std::system("test $(ls -A | wc -l) -eq 1"), 0);
}

// A write that failed in the middle of the run is reported with its own reason at the commit, not
// with whatever errno was left by the calls made since.
TEST_F(FilesTest, AnEarlierWriteFailureIsReportedWithItsReason) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1 << 16, 1 << 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    OutputFile file;
    IoError error;
    if (!CreateOutput(file, "BIG.LST", error)) _exit(3);
    std::string line(100, 'x');
    for (int i = 0; i < 2000; ++i) std::fputs(line.c_str(), file.stream);
    FileExists("MISSING.TXT");  // leaves errno at "No such file or directory"
    bool committed = CommitOutput(file, error);
    _exit(!committed && IoErrorText(error) == "BIG.LST: File too large" && !FileExists("BIG.LST") ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(std::system("test $(ls -A | wc -l) -eq 0"), 0);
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

// A target that is not a plain file is written where it stands: replacing it would destroy a device
// node or leave a reader of a FIFO with nothing.
TEST_F(FilesTest, DevicesAndFifosAreWrittenInPlace) {
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  ASSERT_EQ(symlink("pipe", "link.fix"), 0);
  int pair[2];
  ASSERT_EQ(pipe(pair), 0);
  std::string throughProc = "/proc/self/fd/" + std::to_string(pair[1]);
  for (const std::string& target : {std::string("PIPE"), std::string("LINK.FIX"), throughProc}) {
    int reader = target == throughProc ? pair[0] : open("pipe", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    IoError error;
    EXPECT_TRUE(WriteWholeFile(target, "words", error)) << target << ": " << error.reason;
    char received[16] = {};
    EXPECT_EQ(read(reader, received, sizeof received), 5) << target;
    EXPECT_STREQ(received, "words");
    if (reader != pair[0]) close(reader);
  }
  close(pair[0]);
  close(pair[1]);
  struct stat status;
  ASSERT_EQ(lstat("pipe", &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  EXPECT_EQ(std::system("test $(ls -A | wc -l) -eq 2"), 0);  // no scratch file beside them
}

// A socket cannot be opened like a file: one of the program's own descriptors (a standard output
// that is a socket, named as /proc/self/fd/N) is written through a copy of it, and a named socket
// is connected to.
TEST_F(FilesTest, SocketsAreWrittenInPlace) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "sock");
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  IoError error;
  EXPECT_TRUE(WriteWholeFile("/proc/self/fd/" + std::to_string(pair[1]), "words", error)) << error.reason;
  char received[16] = {};
  EXPECT_EQ(recv(pair[0], received, sizeof received, MSG_DONTWAIT), 5);
  EXPECT_STREQ(received, "words");
  EXPECT_TRUE(WriteWholeFile("SOCK", "named", error)) << error.reason;
  int accepted = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
  ASSERT_GE(accepted, 0);
  char named[16] = {};
  EXPECT_EQ(recv(accepted, named, sizeof named, MSG_DONTWAIT), 5);
  EXPECT_STREQ(named, "named");
  for (int fd : {pair[0], pair[1], listener, accepted}) close(fd);
  struct stat status;
  ASSERT_EQ(lstat("sock", &status), 0);
  EXPECT_TRUE(S_ISSOCK(status.st_mode));
}

// A command-line program waits for the reader of a FIFO, as in `mkfifo p; fix2txt s.fix p & cat p`,
// where either may open first; the workbench cannot, and is told at once.
TEST_F(FilesTest, AFifoIsWaitedForOrRefusedAtOnce) {
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    usleep(100000);  // comes after the writer has begun to wait
    int fd = open("pipe", O_RDONLY);
    char received[16] = {};
    _exit(fd >= 0 && read(fd, received, sizeof received) == 5 && std::string(received) == "words" ? 0 : 1);
  }
  IoError error;
  EXPECT_TRUE(WriteWholeFile("pipe", "words", error)) << error.reason;
  int ended = 0;
  ASSERT_EQ(waitpid(reader, &ended, 0), reader);
  EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 0);
  EXPECT_FALSE(WriteWholeFile("pipe", "words", error, ReaderWait::FailAtOnce));
  EXPECT_EQ(IoErrorText(error), "pipe: No such device or address");
  struct stat status;
  ASSERT_EQ(lstat("pipe", &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(FilesTest, AFullDeviceIsAWriteFailure) {
  const std::string device = folder_.FullDevice();
  ASSERT_FALSE(device.empty());
  IoError error;
  EXPECT_FALSE(WriteWholeFile(device, "x", error));
  EXPECT_EQ(IoErrorText(error), device + ": No space left on device");
  struct stat status;
  ASSERT_EQ(stat(device.c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(FilesTest, ANameWithANulByteIsRefused) {
  Make("ab", "kept");
  const std::string name("ab\0cd", 5);
  int fd = -1;
  IoError error;
  EXPECT_FALSE(OpenInput(name, fd, error));
  EXPECT_EQ(IoErrorText(error), "ab: a file name cannot hold a NUL byte");
  EXPECT_FALSE(WriteWholeFile(name, "lost", error));
  EXPECT_EQ(Contents("ab"), "kept");
}

TEST_F(FilesTest, EndlessDevicesAreRefusedAsInput) {
  int fd = -1;
  IoError error;
  EXPECT_FALSE(OpenInput("/dev/zero", fd, error));
  EXPECT_EQ(IoErrorText(error), "/dev/zero: not a regular file");
  EXPECT_TRUE(OpenInput("NUL.ASM", fd, error));  // the null device reads as an empty file
  close(fd);
  mkdir("folder", 0777);
  EXPECT_FALSE(OpenInput("FOLDER", fd, error));
  EXPECT_EQ(IoErrorText(error), "FOLDER: Is a directory");
}

// A journal is a record worth keeping: a signal puts what was flushed in its place.
TEST_F(FilesTest, ASignalCommitsAFileKeptOnSignal) {
  Make("session.jnl", "old journal");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OutputFile journal;
    journal.keepOnSignal = true;
    IoError error;
    if (!CreateOutput(journal, "SESSION.JNL", error)) _exit(3);
    std::fputs("ST\nRAMH\n", journal.stream);
    std::fflush(journal.stream);
    raise(SIGTERM);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Contents("session.jnl"), "ST\nRAMH\n");
  EXPECT_EQ(std::system("test $(ls -A | wc -l) -eq 1"), 0);
}

// A signal in the middle of a run leaves neither the hidden file of an output nor a work file the
// run made, keeps the old output, and the process still dies of the signal.
TEST_F(FilesTest, ASignalRemovesScratchAndWorkFiles) {
  Make("prog.lst", "old");
  Make("$nlib.dat", "someone else's");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OutputFile listing;
    IoError error;
    WorkFileLock made, found;
    if (!CreateOutput(listing, "PROG.LST", error) || !LockWorkFile(made, "$TEMP.DAT", error) ||
        !LockWorkFile(found, "$NLIB.DAT", error))
      _exit(3);
    std::fputs("half a listing", listing.stream);
    std::fflush(listing.stream);
    raise(SIGTERM);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(Contents("prog.lst"), "old");
  EXPECT_FALSE(FileExists("$TEMP.DAT"));
  EXPECT_EQ(Contents("$nlib.dat"), "someone else's");
  EXPECT_EQ(std::system("test $(ls -A | wc -l) -eq 2"), 0);
}

}  // namespace
}  // namespace quarn
