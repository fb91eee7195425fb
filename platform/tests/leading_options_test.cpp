// The options before the command tail: taken off wherever they stand among the leading "--"
// arguments, never from the tail itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program.h"

namespace quarn {
namespace {

struct Arguments {
  std::vector<std::string> text;
  std::vector<char*> pointers;
  int argc = 0;
  char** argv = nullptr;
  explicit Arguments(std::vector<std::string> given) : text(std::move(given)) {
    for (std::string& argument : text) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    argc = static_cast<int>(text.size());
    argv = pointers.data();
  }
  std::string Tail() const { return CommandTail(argc, argv); }
};

TEST(LeadingOptions, AFlagIsTakenFromAmongTheOptionsOnly) {
  struct Case {
    std::vector<std::string> arguments;
    bool taken;
    std::string tail;
  };
  const Case kCases[] = {
      {{"quarnmac", "--debug-info", "prog;"}, true, "prog;"},
      {{"quarnmac", "--diagnostics=gnu", "--debug-info", "a", "b"}, true, "--diagnostics=gnu a b"},
      {{"quarnmac", "prog", "--debug-info"}, false, "prog --debug-info"},
      {{"quarnmac", "--debug-infos", "prog"}, false, "--debug-infos prog"},
      {{"quarnmac"}, false, ""},
  };
  for (const Case& c : kCases) {
    Arguments arguments(c.arguments);
    EXPECT_EQ(TakeLeadingOption(arguments.argc, arguments.argv, "--debug-info"), c.taken) << c.tail;
    EXPECT_EQ(arguments.Tail(), c.tail);
    EXPECT_EQ(arguments.argv[arguments.argc], nullptr);
  }
}

TEST(LeadingOptions, AnOptionTakesItsValueAfterItOrAfterAnEqualsSign) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> value;
    std::string tail;
  };
  const Case kCases[] = {
      {{"quarnemu", "--debug-info", "PROG.QDB"}, "PROG.QDB", ""},
      {{"quarnemu", "--debug-info=PROG.QDB", "x"}, "PROG.QDB", "x"},
      {{"quarnemu", "--other", "--debug-info", "A B.QDB", "x"}, "A B.QDB", "--other x"},
      {{"quarnemu", "--debug-info"}, "", ""},
      {{"quarnemu", "--debug-info-x", "P"}, std::nullopt, "--debug-info-x P"},
      {{"quarnemu", "P", "--debug-info", "Q"}, std::nullopt, "P --debug-info Q"},
  };
  for (const Case& c : kCases) {
    Arguments arguments(c.arguments);
    EXPECT_EQ(TakeLeadingOptionValue(arguments.argc, arguments.argv, "--debug-info"), c.value) << c.tail;
    EXPECT_EQ(arguments.Tail(), c.tail);
    EXPECT_EQ(arguments.argv[arguments.argc], nullptr);
  }
}

}  // namespace
}  // namespace quarn
