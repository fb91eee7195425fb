/*
 * Tests the splitting of a command tail, the lookup of a program, the choice of an editor and the
 * running of a child process. The lookup and run tests write small shell scripts into a scratch
 * folder, mark them executable and compare the paths found or the text a script left in `record`.
 * Search paths and editor settings are passed as arguments, so these expectations do not depend on
 * the user's own PATH, VISUAL or EDITOR.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>

#include <string>
#include <vector>

#include "platform/child.h"
#include "testing/scratch_folder.h"

namespace quarn {
namespace {

using Arguments = std::vector<std::string>;

// A program that writes its arguments, one a line, into `record`.
constexpr std::string_view kRecorder = "#!/bin/sh\nprintf '%s\\n' \"$@\" > record\n";

class ChildTest : public ::testing::Test {
 protected:
  // `chmod` gets the bare relative name, so the scratch folder has to be the current directory;
  // the scripts write `record` relative to it as well.
  void Program(const std::string& name, std::string_view text = kRecorder) {
    folder_.Write(name, text);
    chmod(name.c_str(), 0755);
  }
  std::string Here(const std::string& name) { return folder_.path() + "/" + name; }
  testing::ScratchFolder folder_;
};

TEST(ChildNamesTest, ACommandTailSplitsAtBlanks) {
  // Leading, repeated and trailing blanks make no empty arguments: "  x   y " gives just x and y.
  struct {
    const char* tail;
    Arguments arguments;
  } cases[] = {{" a b c", {"a", "b", "c"}},
               {" prog.asm prog.lst prog.mpo", {"prog.asm", "prog.lst", "prog.mpo"}},
               {"  x   y ", {"x", "y"}},
               {" ", {}},
               {"", {}}};
  for (const auto& c : cases) EXPECT_EQ(TailArguments(c.tail), c.arguments) << c.tail;
}

TEST(ChildNamesTest, TheExeOfADosNameIsDropped) {
  // The suffix goes in any case but has to end the name, and a name that is nothing but ".exe"
  // stays whole rather than becoming empty.
  struct {
    const char* name;
    const char* host;
  } cases[] = {{"quarnmac.exe", "quarnmac"}, {"EDIT.EXE", "EDIT"}, {"run.Exe", "run"},
               {"prog", "prog"},             {"prog.exec", "prog.exec"}, {".exe", ".exe"}};
  for (const auto& c : cases) EXPECT_EQ(WithoutExe(c.name), c.host) << c.name;
}

TEST_F(ChildTest, ProgramsAreFoundBesideFirstThenOnPath) {
  Program("beside/tool");
  Program("first/tool");
  Program("first/other");
  Program("second/other");
  Program("second/only");
  folder_.Write("first/plain", "not executable");
  Program("second/plain");
  Program("first/dir/inside");
  Program("second/dir");
  const std::string path = Here("first") + ":" + Here("second");
  // "plain" and "dir" both turn up in `first`, but one lacks the execute bit and the other is a
  // directory, so the search goes on to `second`. "TOOL" finds the lower-case file, and a name
  // with a slash comes back as given.
  struct {
    const char* name;
    std::string found;
  } cases[] = {
      {"tool", Here("beside/tool")},   {"TOOL", Here("beside/tool")},
      {"other", Here("first/other")},  {"only", Here("second/only")},
      {"plain", Here("second/plain")}, {"dir", Here("second/dir")},
      {"missing", ""},                  {"first/tool", "first/tool"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindProgram(c.name, Here("beside"), path).value_or(""), c.found) << c.name;
  EXPECT_FALSE(FindProgram("tool", "", "").has_value()) << "an empty PATH holds no directory";
}

TEST_F(ChildTest, TheEditorIsQuarnedtThenVisualThenEditorThenVi) {
  Program("bin/nano");
  folder_.Write("PROG.ASM", "");
  const std::string bin = Here("bin");
  // "nano -w" splits into a program, looked up on the path, and its own argument, which goes
  // before the file.
  EXPECT_EQ(EditorCommand({"prog.asm"}, "", bin, "nano -w", "ed"),
            (Arguments{bin + "/nano", "-w", "PROG.ASM"}))
      << "an existing file keeps its case";
  // `ed` is not in `bin`, so it stays a bare name.
  EXPECT_EQ(EditorCommand({"NEW.LST"}, "", bin, "", "ed"), (Arguments{"ed", "new.lst"}));
  EXPECT_EQ(EditorCommand({"a.ctl"}, "", bin, "", ""), (Arguments{"vi", "a.ctl"}));
  // Added last because it wins over both settings once it is on the path; the expectations above
  // need it absent.
  Program("bin/quarnedt");
  EXPECT_EQ(EditorCommand({"a.ctl", "b.asm"}, "", bin, "nano", "ed"), (Arguments{bin + "/quarnedt", "a.ctl", "b.asm"}));
}

TEST_F(ChildTest, AChildRunsWithItsArgumentsAsTheyStand) {
  Program("tool");
  EXPECT_TRUE(RunChild({Here("tool"), "a b", "$HOME", "c;d"}).started);
  EXPECT_EQ(folder_.Read("record"), "a b\n$HOME\nc;d\n") << "no shell splits or expands an argument";
  // A failure to start says why, in the system's words.
  const ChildRun missing = RunChild({Here("missing")});
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.reason, "No such file or directory");
  folder_.Write("plain", "not a program\n");
  EXPECT_EQ(RunChild({Here("plain")}).reason, "Permission denied");
  EXPECT_FALSE(RunChild({}).started);
}

TEST_F(ChildTest, TheChildsExitStatusDoesNotMatterAndCtrlCIsTheChilds) {
  Program("failing", "#!/bin/sh\nexit 3\n");
  EXPECT_TRUE(RunChild({Here("failing")}).started);
  // The child starts with Ctrl-C at its default even while the parent ignores it, and the
  // parent's own handling comes back afterwards.
  Program("interrupted", "#!/bin/sh\nkill -INT $$\necho survived > record\n");
  struct sigaction before{};
  sigaction(SIGINT, nullptr, &before);
  EXPECT_TRUE(RunChild({Here("interrupted")}).started);
  // The script interrupts itself before its `echo`. Had it inherited an ignored SIGINT, it would
  // have gone on and written "survived".
  EXPECT_EQ(folder_.Read("record"), "");
  struct sigaction after{};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace quarn
