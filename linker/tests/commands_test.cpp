#include <gtest/gtest.h>

#include "linker/tests/linker_test_util.h"

namespace quarn::testing {
namespace {

TEST(LinkerCommands, EmptyControlFileIsPremature) {
  ScratchFolder folder;
  Linker ln;
  std::string map = RunControl(ln, "");
  EXPECT_EQ(WithoutFirstHeader(map),
            "COMMAND LIST\n"
            "\n"
            "1 ---->PREMATURE END OF CONTROL FILE.\n"
            "**** FATAL ERRORS - LINKER CANNOT PRODUCE AN OBJECT MODULE");
  EXPECT_TRUE(ln.fatal);
}

}  // namespace
}  // namespace quarn::testing
