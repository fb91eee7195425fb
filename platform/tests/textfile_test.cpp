#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/textfile.h"

namespace quarn {
namespace {

// Every line a reader gives, `passes` times over with a rewind between passes; the reader closed.
std::vector<std::string> ReadPasses(TextReader& reader, int passes) {
  std::vector<std::string> lines;
  std::string_view line;
  for (int pass = 0; pass < passes; ++pass) {
    if (pass > 0 && !RewindText(reader)) return {"<rewind failed>"};
    while (NextLine(reader, line)) lines.emplace_back(line);
  }
  CloseText(reader);
  return lines;
}

// Every line of the file, read `passes` times over with a rewind between passes.
std::vector<std::string> LinesOfFile(const std::string& contents, int passes = 1) {
  // Tests run in parallel processes, so each gets a file of its own.
  std::string path = testing::TempDir() + "textfile-" + std::to_string(getpid()) + ".txt";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(contents.data(), 1, contents.size(), file);
  std::fclose(file);
  TextReader reader;
  IoError error;
  if (!OpenText(reader, path, error)) return {"<open failed>"};
  return ReadPasses(reader, passes);
}

// The same, from a reader of the text held in memory.
std::vector<std::string> LinesInMemory(std::string_view text, int passes = 1) {
  TextReader reader;
  OpenTextInMemory(reader, "BUFFER.ASM", text);
  return ReadPasses(reader, passes);
}

std::vector<std::string> LinesOfText(std::string_view text) {
  std::vector<std::string> lines;
  std::string_view line;
  while (NextLineOf(text, line)) lines.emplace_back(line);
  return lines;
}

struct Case {
  std::string contents;
  std::vector<std::string> lines;
};

TEST(TextFile, LineEndsLastLineAndCtrlZ) {
  const Case cases[] = {
      {"", {}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},              // a last line without a line end counts
      {"\n\n", {"", ""}},
      {"a\rb\n", {"a\rb"}},                      // only the CR of CR LF is a line end
      {"one\ntw\x1Ao\nthree\n", {"one", "tw"}},  // Ctrl-Z ends the file
      {"\x1A" "after\n", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinesOfFile(c.contents), c.lines) << c.contents;
    EXPECT_EQ(LinesOfText(c.contents), c.lines) << c.contents;
    std::vector<std::string> twice = c.lines;
    twice.insert(twice.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(LinesInMemory(c.contents, 2), twice) << c.contents;
  }
}

TEST(TextFile, LinesLongerThanABlockAndManyBlocks) {
  std::string longLine(60000, 'x');
  EXPECT_EQ(LinesOfFile("a\n" + longLine + "\nb"), (std::vector<std::string>{"a", longLine, "b"}));
  std::string endless(300000, 'y');
  EXPECT_EQ(LinesOfFile(endless + "\nb"), (std::vector<std::string>{std::string(65536, 'y'), "b"}));
  std::string many;
  std::vector<std::string> expected;
  for (int i = 0; i < 30000; ++i) {
    many += std::to_string(i) + "\r\n";
    expected.push_back(std::to_string(i));
  }
  EXPECT_EQ(LinesOfFile(many), expected);
}

TEST(TextFile, RewindStartsAgainFromTheFirstLine) {
  // A short file is read again from memory; a last line without its end, and a Ctrl-Z, still end it.
  EXPECT_EQ(LinesOfFile("1\n2\r\n3", 3),
            (std::vector<std::string>{"1", "2", "3", "1", "2", "3", "1", "2", "3"}));
  EXPECT_EQ(LinesOfFile("a\nb\x1a" "c\n", 2), (std::vector<std::string>{"a", "b", "a", "b"}));
  EXPECT_EQ(LinesOfFile("", 2), std::vector<std::string>{});
  // A file of several blocks is read from the disk again, its line straddling blocks as well.
  std::string first(70000, 'f');
  EXPECT_EQ(LinesOfFile(first + "\n" + std::string(70000, 's'), 2),
            (std::vector<std::string>{std::string(65536, 'f'), std::string(65536, 's'), std::string(65536, 'f'),
                                      std::string(65536, 's')}));
}

// A short file is read in a block of its own size; what is added after the open still arrives,
// a line straddling the small block and the next one.
TEST(TextFile, AFileThatGrowsAfterTheOpenIsReadToItsNewEnd) {
  std::string path = testing::TempDir() + "textfile-grows-" + std::to_string(getpid()) + ".txt";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fputs("ab\ncd", file);
  std::fflush(file);
  TextReader reader;
  IoError error;
  ASSERT_TRUE(OpenText(reader, path, error));
  std::fputs("ef\ngh\n", file);
  std::fclose(file);
  std::vector<std::string> lines;
  std::string_view line;
  while (NextLine(reader, line)) lines.emplace_back(line);
  CloseText(reader);
  unlink(path.c_str());
  EXPECT_EQ(lines, (std::vector<std::string>{"ab", "cdef", "gh"}));
}

TEST(TextFile, MissingFileIsAnError) {
  TextReader reader;
  IoError error;
  EXPECT_FALSE(OpenText(reader, "/nonexistent/NONE.TXT", error));
  EXPECT_EQ(error.file, "/nonexistent/NONE.TXT");
}

}  // namespace
}  // namespace quarn
