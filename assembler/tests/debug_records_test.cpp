// --debug-info: the debug information of a source of two modules with a COPY file, a macro call,
// a DORG gap and an absolute origin, written by hand in fixtures/debug.qdb; and the object and the
// listing byte for byte what they are without the option.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

#include "assembler/assembler.h"
#include "debug_info/debug_info.h"
#include "assembler/tests/harness.h"
#include "testing/console_capture.h"
#include "testing/scratch_folder.h"

namespace quarn::testing {
namespace {

struct Outputs {
  int status = 0;
  std::string console, listing, object;
};

Outputs AssembleFixture(const ScratchFolder& folder, bool debugInfo) {
  ConsoleCapture keyboard("");
  Assembler as;
  keyboard.Attach(as.console);
  as.debug.on = debugInfo;
  Outputs outputs;
  outputs.status = RunAssembler(as, "DEBUG,DEBUG,DEBUG");
  outputs.console = keyboard.Output();
  outputs.listing = folder.Read("debug.lst");
  outputs.object = folder.Read("debug.mpo");
  return outputs;
}

// Symbols come in the object's order, which the symbol table's hashing decides; the expectation
// lists them by name.
void SortSymbols(debug_info::DebugInfo& info) {
  for (debug_info::Module& module : info.modules)
    std::sort(module.symbols.begin(), module.symbols.end(), [](const auto& a, const auto& b) {
      return a.name != b.name ? a.name < b.name : a.kind < b.kind;
    });
}

struct DebugFolder : ScratchFolder {
  DebugFolder() {
    setenv("SOURCE_DATE_EPOCH", "315532800", 1);  // 01-01-80 00:00:00
    Write("debug.asm", ReadFixture("debug.asm"));
    Write("debug.cpy", ReadFixture("debug.cpy"));
  }
};

TEST(DebugRecords, EveryWordHasItsLineAndEverySymbolItsValue) {
  DebugFolder folder;
  Outputs with = AssembleFixture(folder, true);
  EXPECT_EQ(with.status, 0) << with.console;
  debug_info::DebugInfo written, expected;
  std::string problem;
  ASSERT_TRUE(debug_info::ReadDebugInfoFile("DEBUG.QDB", written, problem)) << problem;
  ASSERT_TRUE(debug_info::ParseDebugInfo(ReadFixture("debug.qdb"), expected, problem)) << problem;
  SortSymbols(written);
  SortSymbols(expected);
  ASSERT_EQ(written.modules.size(), expected.modules.size());
  for (std::size_t i = 0; i < expected.modules.size(); ++i) {
    EXPECT_EQ(written.modules[i].identifier, expected.modules[i].identifier);
    EXPECT_EQ(written.modules[i].stamp, expected.modules[i].stamp);
    EXPECT_EQ(written.modules[i].files, expected.modules[i].files) << "module " << i;
    EXPECT_EQ(written.modules[i].words, expected.modules[i].words) << "module " << i;
    EXPECT_EQ(written.modules[i].symbols, expected.modules[i].symbols) << "module " << i;
  }
  EXPECT_FALSE(written.linked);

  Outputs without = AssembleFixture(folder, false);
  EXPECT_EQ(with.console, without.console);
  EXPECT_EQ(with.listing, without.listing);
  EXPECT_EQ(with.object, without.object);
}

// Each case: the command tail, the exit status, and the file the debug information went to.
TEST(DebugRecords, TheFileIsWrittenBesideTheObjectAndNeverOverAnotherFile) {
  DebugFolder folder;
  folder.Write("out/keep", "");
  folder.Write("dir/debug.qdb/keep", "");
  folder.Write("source.qdb", " NOP\n");
  struct Case {
    const char* tail;
    int status;
    const char* written;  // null: none
    const char* said;
  };
  const Case kCases[] = {
      {"DEBUG,DEBUG.QDB,DEBUG", 2, nullptr, "Debug File DEBUG.QDB would overwrite the Listing File"},
      {"SOURCE.QDB,NUL,SOURCE", 2, nullptr, "Debug File SOURCE.QDB would overwrite the Source File"},
      {"DEBUG,NUL,OUT/DEBUG", 0, "out/debug.qdb", ""},
      {"DEBUG,NUL,NUL", 0, nullptr, ""},
      {"DEBUG,NUL,DIR/DEBUG", 2, nullptr, "DIR/DEBUG.QDB"},
  };
  for (const Case& c : kCases) {
    std::remove("debug.qdb");
    ConsoleCapture keyboard("");
    Assembler as;
    keyboard.Attach(as.console);
    as.debug.on = true;
    EXPECT_EQ(RunAssembler(as, c.tail), c.status) << c.tail;
    if (c.written != nullptr) {
      EXPECT_TRUE(folder.Exists(c.written)) << c.tail;
    }
    EXPECT_FALSE(folder.Exists("debug.qdb")) << c.tail;
    EXPECT_NE(keyboard.Output().find(c.said), std::string::npos) << c.tail << ": " << keyboard.Output();
  }
}

// As users start it: the options before the names, in either order.
TEST(DebugRecords, TheOptionStandsWithTheOthersBeforeTheNames) {
  DebugFolder folder;
  for (const char* options : {"--debug-info --diagnostics=gnu", "--diagnostics=gnu --debug-info"}) {
    std::remove("debug.qdb");
    std::string command = std::string(QUARN_BINARY_DIR) + "/assembler/quarnmac " + options +
                          " 'debug;' </dev/null >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << options;
    EXPECT_TRUE(folder.Exists("debug.qdb")) << options;
    EXPECT_EQ(folder.Read("err.txt"), "") << options;
  }
}

}  // namespace
}  // namespace quarn::testing
