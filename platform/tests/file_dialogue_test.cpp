#include "platform/file_dialogue.h"

#include <gtest/gtest.h>

#include "testing/console_capture.h"

namespace quarn {
namespace {

// Prompt, default name and default extension: the first entry is asked as `First File [NUL.AAA]:
// `.
constexpr DialogueFile kFiles[] = {{"First File", "NUL", "AAA"},
                                   {"Second File", "NUL", "BBB"},
                                   {"Third File", "NUL", "CCC"}};
constexpr DialogueRules kTabIsBlank = {.tabIsBlank = true};

struct DialogueCase {
  const char* what;
  DialogueRules rules;
  const char* tail;
  const char* typed;
  bool read;  // false: the command tail held a name that cannot be used
  std::vector<std::string> names;
  const char* console;
};

TEST(FileDialogue, RulesAndReplies) {
  // A reply holds 80 characters: one more is refused whole, never cut to a name nobody typed.
  const std::string longer = std::string(81, 'y') + "\nq;\n";
  // The echo holds all 81 characters, then comes the refusal and the same prompt again. The
  // semicolon in `q;` takes the defaults for the other two files without asking.
  const std::string longerSaid = "First File [NUL.AAA]: " + std::string(81, 'y') +
                                 "\nreply too long (at most 80 characters)\nFirst File [NUL.AAA]: q;\n";
  // A name given becomes the default for the files after it, so `P` offers P.BBB and then P.CCC. A
  // tail that runs out without a semicolon leads to a prompt, where the end of input takes the
  // default. The limits differ in what they count: with nameLimit 3, ABCD and DEFG each fail at 4,
  // while fullNameLimit 6 counts the stop and extension too, refusing ABCD.AAA at 8 and accepting
  // AB.AAA at 6.
  const DialogueCase cases[] = {
      {"a reply longer than a line asks again", {}, "", longer.c_str(), true,
       {"Q.AAA", "Q.BBB", "Q.CCC"}, longerSaid.c_str()},
      {"a tab separates", kTabIsBlank, "a\tb\tc", "", true, {"A.AAA", "B.BBB", "C.CCC"}, ""},
      {"a tab is part of a name", {}, "a\tb c", "", true,
       {"A\tB.AAA", "C.BBB", "C.CCC"}, "Third File [C.CCC]: \n"},
      {"a reply of blanks asks again", kTabIsBlank, "", " \t \nP\n\n", true,
       {"P.AAA", "P.BBB", "P.CCC"},
       "First File [NUL.AAA]:  \t \nFirst File [NUL.AAA]: P\nSecond File [P.BBB]: \n"
       "Third File [P.CCC]: \n"},
      {"the extension is in the last component", {}, "./a;", "", true,
       {"./A.AAA", "./A.BBB", "./A.CCC"}, ""},
      {"dots in folders", {}, "../v1.2/prog.x,src.d/b", "", true,
       {"../V1.2/PROG.X", "SRC.D/B.BBB", "SRC.D/B.CCC"}, "Third File [SRC.D/B.CCC]: \n"},
      {"a second full stop starts the next name", {}, "a.b.c", "", true,
       {"A.B", "C.BBB", "C.CCC"}, "Third File [C.CCC]: \n"},
      {"a stray delimiter in the tail ends the dialogue", {}, ".x y", "q;\n", false, {},
       "invalid character encountered: .\n"},
      {"a stray delimiter in a reply asks again", {}, "", ".x\nq;\n", true,
       {"Q.AAA", "Q.BBB", "Q.CCC"},
       "First File [NUL.AAA]: .x\ninvalid character encountered: .\nFirst File [NUL.AAA]: q;\n"},
      {"a name too long in the tail is refused, not cut", {.nameLimit = 3}, "abcd;", "", false, {},
       "file name too long (at most 3 characters): ABCD.AAA\n"},
      {"so is an extension", {.nameLimit = 3}, "abc.defg", "", false, {},
       "file name too long (at most 3 characters): ABC.DEFG\n"},
      {"a full name too long in a reply asks again", {.fullNameLimit = 6}, "", "abcd\nab;\n", true,
       {"AB.AAA", "AB.BBB", "AB.CCC"},
       "First File [NUL.AAA]: abcd\nfile name too long (at most 6 characters): ABCD.AAA\n"
       "First File [NUL.AAA]: ab;\n"},
  };
  for (const DialogueCase& c : cases) {
    testing::ConsoleCapture capture(c.typed);
    std::vector<std::string> names;
    EXPECT_EQ(FileNameDialogue(capture.console, kFiles, c.rules, c.tail, names), c.read) << c.what;
    if (c.read) {
      EXPECT_EQ(names, c.names) << c.what;
    }
    // Checked after a refused tail as well: no prompt may follow the message, even with `q;`
    // waiting as a reply.
    EXPECT_EQ(capture.Output(), c.console) << c.what;
  }
}

}  // namespace
}  // namespace quarn
