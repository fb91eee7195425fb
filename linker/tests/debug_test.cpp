// --debug-info and --symbols: two modules' debug information, written by hand beside their
// objects, moved to where the link puts them (fixtures/debug/prog.qdb, prog.sym); a missing or
// stale one named in one warning line; the load file and the map as without the options.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "linker/tests/linker_test_util.h"

namespace quarn::testing {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(QUARN_SOURCE_DIR) + "/linker/tests/fixtures/debug/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct DebugLink : EpochTest {
  ScratchFolder folder;
  void SetUp() override {
    EpochTest::SetUp();
    folder.Write("main.mpo", Module("MAIN", {"K0003MAIN    40000SUBR  50000START ", "A0000B7E01BF800E00000000"}));
    folder.Write("sub.mpo",
                 Module("SUB", {"K0002SUB     M0001$DATA 000050000SUBR  ", "A0000B5002B7F8DS0000B1234"}));
    folder.Write("main.qdb", Fixture("main.qdb"));
    folder.Write("sub.qdb", Fixture("sub.qdb"));
    folder.Write("prog.ctl", "TASK PROG\nPROGRAM >100\nDATA >200\nINCLUDE main.mpo\nINCLUDE sub.mpo\nEND\n");
  }
  // Runs quarnbnd with `options` before `tail`; its exit status, with standard error in err.txt.
  int Link(const std::string& options, const std::string& tail = "prog;") {
    std::string command = std::string(QUARN_BINARY_DIR) + "/linker/quarnbnd " + options + " '" + tail +
                          "' </dev/null >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(DebugLink, EachModuleIsMovedToItsAddresses) {
  ASSERT_EQ(Link(""), 0);
  std::string load = folder.Read("prog.lod"), map = folder.Read("prog.map");
  ASSERT_EQ(Link("--debug-info --symbols prog.sym"), 0);
  EXPECT_EQ(folder.Read("err.txt"), "");
  EXPECT_EQ(folder.Read("prog.qdb"), Fixture("prog.qdb"));
  EXPECT_EQ(folder.Read("prog.sym"), Fixture("prog.sym"));
  EXPECT_EQ(folder.Read("prog.lod"), load);
  EXPECT_EQ(folder.Read("prog.map"), map);
  // The options in another order, with one that takes no value after the one that does.
  std::remove("prog.sym");
  ASSERT_EQ(Link("--symbols prog.sym --diagnostics=gnu --debug-info"), 0);
  EXPECT_EQ(folder.Read("prog.sym"), Fixture("prog.sym"));
  // Without --debug-info the list holds the program's symbols only.
  ASSERT_EQ(Link("--symbols=globals.txt"), 0);
  EXPECT_EQ(folder.Read("globals.txt"), "0100 START\n0103 SUBR\n");
}

TEST_F(DebugLink, AMissingOrStaleModuleIsNamedInOneLineAndLinkedWithout) {
  std::remove("main.qdb");
  std::string stale = Fixture("sub.qdb");
  stale.replace(stale.find("10:20:30"), 8, "10:20:31");
  folder.Write("sub.qdb", stale);
  ASSERT_EQ(Link("--debug-info"), 0);
  EXPECT_EQ(folder.Read("err.txt"),
            "quarnbnd: linked without debug information: MAIN (main.QDB: No such file or directory), "
            "SUB (sub.QDB: stale)\n");
  std::string expected = Fixture("prog.qdb");
  EXPECT_EQ(folder.Read("prog.qdb"), expected.substr(0, expected.find("MODULE")) + "END\n");
}

// A module from a library has its debug information beside the member, or beside the sequential
// library with a block per module, found by its place there.
TEST_F(DebugLink, LibraryModulesHaveTheirsBesideTheLibrary) {
  const std::string sub = folder.Read("sub.mpo");
  std::remove("sub.mpo");
  std::remove("sub.qdb");
  folder.Write("lib/subr", sub);
  folder.Write("lib/subr.qdb", Fixture("sub.qdb"));
  folder.Write("prog.ctl", "LIBRARY lib/\nTASK PROG\nPROGRAM >100\nDATA >200\nINCLUDE main.mpo\nEND\n");
  ASSERT_EQ(Link("--debug-info"), 0);
  EXPECT_EQ(folder.Read("err.txt"), "");
  EXPECT_EQ(folder.Read("prog.qdb"), Fixture("prog.qdb"));

  std::string library = "0SEQLIB\nFI    ALPHA\nFE     ALPHA1;\nFI    SUB\nFE     SUBR  ;\n:\n";
  library += Module("ALPHA", {"K0001ALPHA   50000ALPHA1A0000B0000"}) + sub;
  folder.Write("seq.lib", library);
  std::string alpha = "MODULE 12-20-26 10:20:30 ALPHA\n";
  std::string subBlock = Fixture("sub.qdb");
  subBlock = subBlock.substr(subBlock.find("MODULE"));
  folder.Write("seq.qdb", "QUARN DEBUG INFORMATION 1\n" + alpha + subBlock);
  folder.Write("prog.ctl", "TASK PROG\nPROGRAM >100\nDATA >200\nINCLUDE main.mpo\nFIND seq.lib\nEND\n");
  ASSERT_EQ(Link("--debug-info"), 0);
  EXPECT_EQ(folder.Read("err.txt"), "");
  EXPECT_EQ(folder.Read("prog.qdb"), Fixture("prog.qdb"));
}

// The load file named like an object: the program's file takes the place of the module's, and
// the next link reads the module back from it.
TEST_F(DebugLink, AProgramFileBesideAnObjectServesTheNextLink) {
  folder.Write("main.ctl", folder.Read("prog.ctl"));
  ASSERT_EQ(Link("--debug-info", "main;"), 0);
  std::string first = folder.Read("main.qdb");
  EXPECT_NE(first.find("LINKED 01-01-80 00:00:00 MAIN.LOD"), std::string::npos);
  std::string expected = Fixture("prog.qdb");
  EXPECT_EQ(first.substr(first.find("SYMBOL")), expected.substr(expected.find("SYMBOL")));
  ASSERT_EQ(Link("--debug-info", "main;"), 0);
  EXPECT_EQ(folder.Read("err.txt"), "");
  EXPECT_EQ(folder.Read("main.qdb"), first);
}

TEST_F(DebugLink, OutputsThatWouldReplaceAnotherFileAreRefused) {
  const std::pair<std::string, std::string> kCases[] = {
      {"--symbols prog.map", "The symbol list prog.map would replace the map."},
      {"--symbols PROG.LOD", "The symbol list PROG.LOD would replace the load file."},
      {"--debug-info --symbols prog.qdb", "The symbol list prog.qdb would replace the debug information."},
      {"--symbols prog.ctl", "The symbol list prog.ctl would replace the control file."},
      {"--symbols=", "quarnbnd: --symbols needs a file name"},
  };
  for (const auto& [options, said] : kCases) {
    EXPECT_EQ(Link(options), 2) << options;
    std::string output = folder.Read("out.txt") + folder.Read("err.txt");
    EXPECT_NE(output.find(said), std::string::npos) << output;
    EXPECT_FALSE(folder.Exists("prog.lod")) << options;
  }
  folder.Write("prog.ctl", "TASK PROG\nINCLUDE main.mpo\nEND\n");
  folder.Write("prog.qdb.ctl", "");
  EXPECT_EQ(Link("--debug-info", "prog.qdb.ctl,nul,prog.qdb"), 2);
}

}  // namespace
}  // namespace quarn::testing
