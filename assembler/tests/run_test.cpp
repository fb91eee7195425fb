// The program as users start it, and two runs sharing one folder and its work files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "assembler/assembler.h"
#include "testing/scratch_folder.h"

namespace quarn::testing {
namespace {

// A scratch folder with the clock fixed, so that two runs give the same bytes.
struct Folder : ScratchFolder {
  Folder() { setenv("SOURCE_DATE_EPOCH", "315532800", 1); }  // 1980-01-01, the first DOS date
};

// The names in the current folder, hidden ones too, in order.
std::vector<std::string> FolderEntries() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(".")) {
    while (dirent* entry = readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

int RunProgram(const std::string& arguments, std::string& output) {
  std::string command = std::string(QUARN_BINARY_DIR) + "/assembler/quarnmac '" + arguments + "' </dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  char buffer[256];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AssemblerRun, ExitStatusTellsCleanFromErrorsFromFailure) {
  Folder folder;
  std::ofstream("good.asm") << " NOP\n";
  std::ofstream("bad.asm") << " FOO\n";
  std::string output;
  EXPECT_EQ(RunProgram("good.asm good.lst good.mpo", output), 0);
  EXPECT_TRUE(folder.Exists("good.mpo"));
  EXPECT_EQ(RunProgram("BAD;", output), 1);
  EXPECT_TRUE(folder.Exists("bad.mpo"));  // an object module whatever the counts
  EXPECT_EQ(RunProgram("none;", output), 2);
  EXPECT_NE(output.find("Unable to open NONE.ASM"), std::string::npos);
  // the work files are gone after every run
  EXPECT_FALSE(folder.Exists("$temp.dat"));
  EXPECT_FALSE(folder.Exists("$nlib.dat"));
}

TEST(AssemblerRun, AConsoleThatCannotBeWrittenIsAFailure) {
  Folder folder;
  std::ofstream("good.asm") << " NOP\n";
  const std::string device = folder.FullDevice();
  ASSERT_FALSE(device.empty());
  std::string command = std::string(QUARN_BINARY_DIR) +
                        "/assembler/quarnmac good.asm good.lst nul </dev/null >" + device + " 2>err.txt";
  int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
  EXPECT_EQ(folder.Read("err.txt"), "quarnmac: standard output: No space left on device\n");
  EXPECT_TRUE(folder.Exists("good.lst"));  // what the run committed stays
}

// Started with standard output closed, the run opened $TEMP.DAT as descriptor 1 and wrote the
// console into it: a wrong object for the second module. Now the console fails as an unwritable
// one does, and the objects are what a run with a console makes.
TEST(AssemblerRun, AClosedConsoleIsAFailureAndNoFileOfTheRun) {
  Folder folder;
  std::string source;
  for (int i = 0; i < 50; ++i) source += "A" + std::to_string(i) + " DATA " + std::to_string(i) + "\n";
  source += " END\n REF A1\nB DATA A1\n END\n";
  std::ofstream("three.asm") << source;
  std::string program = std::string(QUARN_BINARY_DIR) + "/assembler/quarnmac ";
  ASSERT_EQ(std::system((program + "three,nul,open </dev/null >/dev/null").c_str()), 0);
  int status = std::system((program + "three.asm three.lst three.mpo </dev/null >&- 2>err.txt").c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
  EXPECT_EQ(folder.Read("err.txt"), "quarnmac: standard output: Bad file descriptor\n");
  EXPECT_EQ(folder.Read("three.mpo"), folder.Read("open.mpo"));
}

int RunWithCommand(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The work files are written and read back between the passes; a write that fails (here past a
// file-size limit, as on a full disk) ended in false UNDEFINED SYMBOL errors and a wrong object.
// Now it ends the run: one line, status 2, the old object kept, the work files gone.
TEST(AssemblerRun, AWorkFileThatCannotBeWrittenEndsTheRun) {
  Folder folder;
  std::string source;
  for (int i = 0; i < 3000; ++i) source += "L" + std::to_string(i) + " EQU " + std::to_string(i) + "\n";
  source += " END\n REF L1\n DATA L1\n END\n";
  std::ofstream("big.asm") << source;
  std::ofstream("big.mpo") << "old object";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{1 << 15, 1 << 15};  // the objects fit, the summaries of 3000 symbols do not
    setrlimit(RLIMIT_FSIZE, &limit);
    std::freopen("/dev/null", "r", stdin);
    std::freopen("out.txt", "w", stdout);
    std::string program = std::string(QUARN_BINARY_DIR) + "/assembler/quarnmac";
    execl(program.c_str(), "quarnmac", "big,nul,big", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
  std::string said = folder.Read("out.txt");
  EXPECT_NE(said.find("\n$TEMP.DAT: File too large\n"), std::string::npos) << said;
  EXPECT_EQ(said.find("UNDEFINED"), std::string::npos) << said;
  EXPECT_EQ(folder.Read("big.mpo"), "old object");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"big.asm", "big.mpo", "out.txt"}));
}

// A link put where a work file will be made had the run cut the file it names to nothing. Now the
// run refuses it by name before anything is written; a work file that is a folder stops the start
// too, and the work file made before it is removed, not left behind.
TEST(AssemblerRun, WorkFileNamesThatAreNotTheRunsAreRefused) {
  Folder folder;
  std::ofstream("fir.asm") << " NOP\n";
  std::ofstream("precious.txt") << "keep me";
  const struct {
    const char* make;
    const char* says;
  } cases[] = {
      {"ln -s precious.txt '$temp.dat'", "$TEMP.DAT: not a regular file (a link, a folder, a FIFO or a device)"},
      {"ln -s precious.txt '$nlib.dat'", "$NLIB.DAT: not a regular file (a link, a folder, a FIFO or a device)"},
      {"mkdir '$nlib.dat'", "$NLIB.DAT: not a regular file (a link, a folder, a FIFO or a device)"},
  };
  for (const auto& each : cases) {
    ASSERT_EQ(std::system(each.make), 0);
    std::string program = std::string(QUARN_BINARY_DIR) + "/assembler/quarnmac";
    EXPECT_EQ(RunWithCommand(program + " fir.asm fir.lst fir.mpo </dev/null >out.txt"), 2) << each.make;
    EXPECT_NE(folder.Read("out.txt").find(each.says), std::string::npos) << folder.Read("out.txt");
    EXPECT_EQ(folder.Read("precious.txt"), "keep me");
    EXPECT_FALSE(folder.Exists("fir.mpo"));
    std::vector<std::string> entries = FolderEntries();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const std::string& name) { return name[0] == '$'; }),
              1) << each.make;  // only what was put there
    ASSERT_EQ(std::system("rm -rf '$temp.dat' '$nlib.dat' out.txt"), 0);
  }
}

// With descriptors for the two work files and none more (ulimit -n 5), the source cannot be
// opened; the run then looked $TEMP.DAT up by name again to delete it, which needs a descriptor
// for the folder, and left it behind. The file the lock was taken on is removed.
TEST(AssemblerRun, AStartWithoutDescriptorsToSpareRemovesTheWorkFiles) {
  Folder folder;
  std::ofstream("prog.asm") << " NOP\n";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::freopen("/dev/null", "r", stdin);
    std::freopen("out.txt", "w", stdout);
    close_range(3, ~0U, 0);  // only the standard descriptors go with the program
    rlimit limit{5, 5};
    setrlimit(RLIMIT_NOFILE, &limit);
    std::string program = std::string(QUARN_BINARY_DIR) + "/assembler/quarnmac";
    execl(program.c_str(), "quarnmac", "prog,nul,nul", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
  EXPECT_NE(folder.Read("out.txt").find("Unable to open PROG.ASM"), std::string::npos) << folder.Read("out.txt");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"out.txt", "prog.asm"}));
}

// A date that cannot be a DOS date is refused before anything is read or written.
TEST(AssemblerRun, AnUnusableSourceDateIsRefused) {
  Folder folder;
  std::ofstream("good.asm") << " NOP\n";
  for (const char* value : {"99999999999999999", "-1", "12abc", "", "0", "4102444800"}) {
    std::string command = std::string("SOURCE_DATE_EPOCH='") + value + "' " + QUARN_BINARY_DIR +
                          "/assembler/quarnmac good\\; </dev/null >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << value;
    EXPECT_EQ(folder.Read("err.txt"), std::string("quarnmac: SOURCE_DATE_EPOCH=") + value +
                                          " is not a count of seconds giving a year from 1980 to 2099\n");
    EXPECT_FALSE(folder.Exists("good.lst")) << value;
  }
  // The last second of 2099 is still a date.
  std::string command = std::string("SOURCE_DATE_EPOCH=4102444799 ") + QUARN_BINARY_DIR +
                        "/assembler/quarnmac good\\; </dev/null >out.txt 2>err.txt";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_NE(folder.Read("good.lst").find("12-31-99"), std::string::npos) << folder.Read("good.lst");
}

// Editors read "FILE:LINE: error: TEXT"; the file named is the one that holds the line, a copied
// file for its own lines, with the line counted in that file.
TEST(AssemblerRun, DiagnosticsForEditorsNameTheFileThatHoldsTheLine) {
  Folder folder;
  std::ofstream("main.asm") << " NOP\n FOO\n COPY inc.asm\n NOP\n BAR\n END\n";
  std::ofstream("inc.asm") << " NOP\nLONGNAME NOP\n XYZ\n";
  std::string command = std::string(QUARN_BINARY_DIR) +
                        "/assembler/quarnmac --diagnostics=gnu main nul nul </dev/null >out.txt 2>err.txt";
  int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  EXPECT_EQ(folder.Read("err.txt"),
            "main.asm:2: error: INVALID OPCODE\n"
            "inc.asm:2: warning: WARNING - SYMBOL TRUNCATED\n"
            "inc.asm:3: error: INVALID OPCODE\n"
            "main.asm:5: error: INVALID OPCODE\n");
  // Without the option nothing goes to standard error.
  command = std::string(QUARN_BINARY_DIR) + "/assembler/quarnmac main nul nul </dev/null >out.txt 2>err.txt";
  ASSERT_NE(std::system(command.c_str()), -1);
  EXPECT_EQ(folder.Read("err.txt"), "");
}

// The listing's numbers start again with each module; an editor counts the file's lines.
TEST(AssemblerRun, DiagnosticsForEditorsCountTheLinesOfTheFile) {
  Folder folder;
  std::ofstream("two.asm") << " IDT 'A'\n NOP\n END\n IDT 'B'\n FOO\n END\n";
  std::string command = std::string(QUARN_BINARY_DIR) +
                        "/assembler/quarnmac --diagnostics=gnu two nul nul </dev/null >out.txt 2>err.txt";
  ASSERT_NE(std::system(command.c_str()), -1);
  EXPECT_EQ(folder.Read("err.txt"), "two.asm:5: error: INVALID OPCODE\n");
}

// A diagnostic of an expanded line points the editor at the call: the line of the expansion is no
// line of the file.
TEST(AssemblerRun, DiagnosticsForEditorsOfACallNameTheCallingLine) {
  Folder folder;
  std::ofstream("main.asm") << "M $MACRO\n NOP\n FOO\n N\n $END\nN $MACRO\n BAR\n $END\n NOP\n M\n";
  std::string command = std::string(QUARN_BINARY_DIR) +
                        "/assembler/quarnmac --diagnostics=gnu main nul nul </dev/null >out.txt 2>err.txt";
  ASSERT_NE(std::system(command.c_str()), -1);
  EXPECT_EQ(folder.Read("err.txt"),
            "main.asm:10: error: INVALID OPCODE\n"
            "main.asm:10: error: INVALID OPCODE\n");
}

// A run stopped by a signal halfway leaves the folder as it found it: no hidden output files, no
// work files, the old listing whole; and it dies of the signal, as make and the shell expect.
TEST(AssemblerRun, ASignalMidwayLeavesNothingBehind) {
  Folder folder;
  {
    std::ofstream source("big.asm");
    for (int i = 0; i < 400000; ++i) source << " NOP\n";
    source << " END\n";
  }
  std::ofstream("big.lst") << "old listing";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string program = std::string(QUARN_BINARY_DIR) + "/assembler/quarnmac";
    if (!std::freopen("/dev/null", "r", stdin) || !std::freopen("/dev/null", "w", stdout)) _exit(127);
    execl(program.c_str(), "quarnmac", "big;", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Signalled once its scratch files are there, so that it is caught in the middle of the work.
  auto scratchIsThere = [] {
    for (const std::string& name : FolderEntries())
      if (name.starts_with(".big.lst.")) return true;
    return false;
  };
  for (int wait = 0; wait < 20000 && !scratchIsThere(); ++wait) usleep(500);
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(folder.Read("big.lst"), "old listing");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"big.asm", "big.lst"}));
}

// A listing sent to a FIFO whose reader goes away ends the run with SIGPIPE; that too takes the
// hidden object file and the work files with it.
TEST(AssemblerRun, AReaderThatGoesAwayLeavesNothingBehind) {
  Folder folder;
  {
    std::ofstream source("big.asm");
    for (int i = 0; i < 20000; ++i) source << " NOP\n";
    source << " END\n";
  }
  ASSERT_EQ(mkfifo("pipe.lst", 0600), 0);
  std::string command = "head -c 100 pipe.lst >/dev/null & exec " + std::string(QUARN_BINARY_DIR) +
                        "/assembler/quarnmac big,pipe,big\\; </dev/null >/dev/null";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGPIPE);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"big.asm", "pipe.lst"}));
}

// The source and its COPY files are read once in each pass; a FIFO, which gives its lines once,
// is refused before it is opened rather than waited on for a second writer that never comes.
TEST(AssemblerRun, AFifoIsNoSource) {
  Folder folder;
  ASSERT_EQ(mkfifo("feed.asm", 0600), 0);
  std::ofstream("main.asm") << " COPY feed.asm\n NOP\n END\n";
  const struct {
    const char* tail;
    int status;
    const char* says;
  } cases[] = {
      {"feed\\;", 2, "Unable to open FEED.ASM"},
      {"main,main,nul", 1, "COPY FILE OPEN ERROR"},
  };
  for (const auto& each : cases) {
    std::string command = "(printf ' NOP\\n END\\n' > feed.asm &); " + std::string(QUARN_BINARY_DIR) +
                          "/assembler/quarnmac " + each.tail + " </dev/null >out.txt 2>&1";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, each.status) << each.tail;
    std::string said = folder.Read("out.txt") + folder.Read("main.lst");
    EXPECT_NE(said.find(each.says), std::string::npos) << said;
    // Nobody reads the FIFO now: a writer left waiting on it is let go.
    int unblock = open("feed.asm", O_RDONLY | O_NONBLOCK);
    if (unblock >= 0) close(unblock);
  }
}

// A library member that is a FIFO hung the assembly waiting for a writer; like a FIFO source or
// COPY file, it is no member: the call is an unknown opcode.
TEST(AssemblerRun, AFifoIsNoLibraryMember) {
  Folder folder;
  ASSERT_EQ(mkdir("lib", 0700), 0);
  ASSERT_EQ(mkfifo("lib/mbar", 0600), 0);
  std::ofstream("main.asm") << " MLIB 'LIB/M'\n BAR\n END\n";
  std::string command = "timeout 20 " + std::string(QUARN_BINARY_DIR) + "/assembler/quarnmac main\\; </dev/null >out.txt";
  EXPECT_EQ(RunWithCommand(command), 1);
  EXPECT_NE(folder.Read("main.lst").find("INVALID OPCODE"), std::string::npos) << folder.Read("main.lst");
}

// Two assemblies of two-module sources at once in one folder: each waits for the work files
// instead of reading the other's module summaries.
TEST(AssemblerRun, ConcurrentRunsInOneFolderKeepTheirWorkFilesApart) {
  Folder folder;
  std::string a, b;
  for (int i = 0; i < 400; ++i) a += "A" + std::to_string(i) + " NOP\n";
  a += " END\n DEF A0\nA0 DATA 1\n";
  for (int i = 0; i < 400; ++i) b += "B" + std::to_string(i) + " DATA " + std::to_string(i) + "\n";
  b += " END\n REF Z\n DATA Z\n";
  std::ofstream("a.asm") << a;
  std::ofstream("b.asm") << b;
  auto assemble = [](const char* tail) {
    Assembler as;
    as.console.in = std::fopen("/dev/null", "r");
    as.console.out = std::fopen("/dev/null", "w");
    RunAssembler(as, tail);
    std::fclose(as.console.in);
    std::fclose(as.console.out);
  };
  assemble("A,NUL,ALONE");
  assemble("B,NUL,BLONE");
  std::thread first(assemble, "A;");
  std::thread second(assemble, "B;");
  first.join();
  second.join();
  EXPECT_EQ(folder.Read("a.mpo"), folder.Read("alone.mpo"));
  EXPECT_EQ(folder.Read("b.mpo"), folder.Read("blone.mpo"));
}

}  // namespace
}  // namespace quarn::testing
