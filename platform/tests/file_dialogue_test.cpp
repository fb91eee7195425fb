#include "platform/file_dialogue.h"

#include <gtest/gtest.h>

#include "platform/tests/console_capture.h"

namespace quarn {
namespace {

constexpr DialogueFile kFiles[] = {{"First File", "NUL", "AAA"},
                                   {"Second File", "NUL", "BBB"},
                                   {"Third File", "NUL", "CCC"}};
constexpr DialogueRules kTabIsBlank = {.tabIsBlank = true};

struct DialogueCase {
  const char* what;
  DialogueRules rules;
  const char* tail;
  const char* typed;
  std::vector<std::string> names;
  const char* console;
};

TEST(FileDialogue, RulesAndReplies) {
  const DialogueCase cases[] = {
      {"a tab separates", kTabIsBlank, "a\tb\tc", "", {"A.AAA", "B.BBB", "C.CCC"}, ""},
      {"a tab is part of a name", {}, "a\tb c", "",
       {"A\tB.AAA", "C.BBB", "C.CCC"}, "Third File [C.CCC]: \n"},
      {"names and extensions are cut", {.nameLimit = 3}, "abcdef.ghijk;", "",
       {"ABC.GHI", "ABC.BBB", "ABC.CCC"}, ""},
      {"full names are cut", {.fullNameLimit = 5}, "abcdef,,x", "", {"ABCDE", "NUL.B", "X.CCC"}, ""},
      {"a reply of blanks asks again", kTabIsBlank, "", " \t \nP\n\n",
       {"P.AAA", "P.BBB", "P.CCC"},
       "First File [NUL.AAA]:  \t \nFirst File [NUL.AAA]: P\nSecond File [P.BBB]: \n"
       "Third File [P.CCC]: \n"},
      {"a stray delimiter drops the rest", {}, ".x y", "q;\n", {"Q.AAA", "Q.BBB", "Q.CCC"},
       "invalid character encountered: .\nFirst File [NUL.AAA]: q;\n"},
  };
  for (const DialogueCase& c : cases) {
    testing::ConsoleCapture capture(c.typed);
    EXPECT_EQ(FileNameDialogue(capture.console, kFiles, c.rules, c.tail), c.names) << c.what;
    EXPECT_EQ(capture.Output(), c.console) << c.what;
  }
}

}  // namespace
}  // namespace quarn
