// The make rules of --depfile: escapes, the empty rules, the default name, and the option taken
// from among the others before the command tail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/depfile.h"
#include "testing/scratch_folder.h"

namespace quarn {
namespace {

TEST(Depfile, EscapesWhatMakeReadsSpecially) {
  EXPECT_EQ(MakeEscaped("lib/mlac"), "lib/mlac");
  EXPECT_EQ(MakeEscaped("my copy.cpy"), "my\\ copy.cpy");
  EXPECT_EQ(MakeEscaped("a$b#c\td"), "a$$b\\#c\\\td");
}

TEST(Depfile, RuleListsEachFileOnceWithAnEmptyRuleForAllButTheFirst) {
  EXPECT_EQ(DepfileText({"p.mpo", "p.lst"}, {"p.asm", "in c.cpy", "p.asm", "lib/mx", "in c.cpy"}),
            "p.mpo p.lst: p.asm in\\ c.cpy lib/mx\n"
            "in\\ c.cpy:\n"
            "lib/mx:\n");
  EXPECT_EQ(DepfileText({"p.lod"}, {"p.ctl"}), "p.lod: p.ctl\n");
}

TEST(Depfile, DefaultNameStandsBesideTheOutput) {
  EXPECT_EQ(DefaultDepfileName("PROG.MPO"), "PROG.d");
  EXPECT_EQ(DefaultDepfileName("obj/prog"), "obj/prog.d");
  EXPECT_EQ(DefaultDepfileName("v1.2/prog"), "v1.2/prog.d");
  EXPECT_EQ(DefaultDepfileName("PROG.LOD", DepfileDefault::ExtensionKept), "PROG.LOD.d");
}

TEST(Depfile, OptionIsTakenWhereverItStandsAmongTheOptions) {
  const struct {
    std::vector<std::string> arguments;
    bool taken;
    bool wanted;
    std::string name;
    std::vector<std::string> left;
  } kCases[] = {
      {{"prog", "--depfile", "a;"}, true, true, "", {"prog", "a;"}},
      {{"prog", "--diagnostics=gnu", "--depfile=x.d", "a;"}, true, true, "x.d", {"prog", "--diagnostics=gnu", "a;"}},
      {{"prog", "a;", "--depfile"}, true, false, "", {"prog", "a;", "--depfile"}},  // part of the tail
      {{"prog", "--depfile="}, false, true, "", {"prog"}},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> storage = c.arguments;
    std::vector<char*> pointers;
    for (std::string& argument : storage) pointers.push_back(argument.data());
    int argc = static_cast<int>(pointers.size());
    pointers.push_back(nullptr);  // as a program's own arguments end
    char** argv = pointers.data();
    DepfileRequest request;
    std::string problem;
    EXPECT_EQ(TakeDepfileOption(argc, argv, request, problem), c.taken) << c.arguments[1];
    EXPECT_EQ(request.wanted, c.wanted) << c.arguments[1];
    EXPECT_EQ(request.name, c.name);
    EXPECT_EQ(std::vector<std::string>(argv, argv + argc), c.left);
  }
}

TEST(Depfile, WritesBesideTheFirstRealOutputOrNowhere) {
  testing::ScratchFolder folder;
  folder.Write("prog.lod", "");
  IoError error;
  ASSERT_TRUE(WriteDepfile({true, ""}, {"NUL", "PROG.LOD"}, {"prog.ctl"}, error));
  EXPECT_EQ(folder.Read("prog.d"), "prog.lod: prog.ctl\n");
  ASSERT_TRUE(WriteDepfile({true, "rules.d"}, {"NUL", "NUL"}, {"prog.ctl"}, error));
  EXPECT_FALSE(folder.Exists("rules.d"));
  EXPECT_FALSE(WriteDepfile({true, "no/such/folder.d"}, {"PROG.LOD"}, {"prog.ctl"}, error));
}

}  // namespace
}  // namespace quarn
