// Sources whose expectations stand on the lines they check. Every file of expectations/ is one
// module, assembled whole; a line's comment, from its first ";" after a blank and outside quotes
// (beyond column 60 quotes no longer count), lists what that line must give and nothing else:
//   " LACK 5        ; = 7E05"                          the words it put into the object, in order
//   " B    L        ; = F900 0004'"                    a mark as the listing's: ' program, " data,
//                                                      + common; X an external
//   " LAC  130      ; = 2002 ; warning: WARNING - VALUE TRUNCATED"
//   " DATA Q        ; = 0000 ; error: UNDEFINED SYMBOL" its diagnostics, in the order listed
// A line without such a comment must give no word and no diagnostic. The assembler reads 60
// columns only, so a statement whose operand field must stay empty has its comment beyond them.
// Words come from the debug information (which line made each word) and the object (its value and
// relocation); diagnostics from the editor form, which names the line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "assembler/assembler.h"
#include "assembler/tests/harness.h"
#include "debug_info/debug_info.h"
#include "testing/console_capture.h"
#include "testing/scratch_folder.h"

namespace quarn::testing {
namespace {

const std::filesystem::path kFolder =
    std::filesystem::path(QUARN_SOURCE_DIR) / "assembler" / "tests" / "expectations";

struct LineResult {
  std::vector<std::string> words;
  std::vector<std::string> diagnostics;  // "error: TEXT" or "warning: TEXT"
  bool operator==(const LineResult&) const = default;
};

std::string Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// The expectations of one line; false, with `problem` set, when its comment cannot be read.
bool ReadExpectations(const std::string& line, LineResult& expected, std::string& problem) {
  std::size_t start = std::string::npos;
  bool quoted = false;
  for (std::size_t i = 1; i < line.size() && start == std::string::npos; ++i) {
    bool read = i < kLineColumns;  // what the assembler reads; a quote there may stay open
    if (read && line[i] == '\'') quoted = !quoted;
    if ((!quoted || !read) && line[i] == ';' && IsBlankOrTab(line[i - 1])) start = i;
  }
  if (start == std::string::npos) return true;
  std::stringstream parts(line.substr(start + 1));
  for (std::string part; std::getline(parts, part, ';');) {
    part = Trimmed(part);
    if (part.starts_with("= ")) {
      std::stringstream words(part.substr(2));
      for (std::string word; words >> word;) expected.words.push_back(word);
    } else if (part.starts_with("error: ") || part.starts_with("warning: ")) {
      expected.diagnostics.push_back(part);
    } else {
      problem = "cannot read the expectation \"" + part + "\"";
      return false;
    }
  }
  return true;
}

// The value and relocation mark of each word-bearing object item, in file order.
std::vector<std::string> ObjectWords(const std::string& object) {
  struct Tag {
    char tag;
    std::size_t wordAt;  // where the word's four digits start in the item
    const char* mark;
  };
  constexpr Tag kTags[] = {{'B', 1, ""},  {'C', 1, "'"}, {'T', 1, "\""}, {'N', 1, "+"},
                           {'E', 5, "X"}, {'%', 1, "'"}, {'#', 1, "\""}, {'&', 1, "+"},
                           {'!', 5, "X"}};
  std::vector<std::string> words;
  for (const std::string& item : ObjectItems(object))
    for (const Tag& tag : kTags)
      if (item[0] == tag.tag) words.push_back(item.substr(tag.wordAt, 4) + tag.mark);
  return words;
}

// What each line of the module gave, by line number.
std::map<int, LineResult> Assemble(const std::string& source, std::string& problem) {
  ScratchFolder folder;
  folder.Write("t.asm", source);
  setenv("SOURCE_DATE_EPOCH", "0", 1);
  ConsoleCapture keyboard("");
  Assembler as;
  keyboard.Attach(as.console);
  as.debug.on = true;
  std::FILE* editor = std::tmpfile();
  as.editorDiagnostics = editor;
  RunAssembler(as, "T,T,T");

  std::map<int, LineResult> results;
  std::rewind(editor);
  static const std::regex kEditorLine(R"(^.*:(\d+): (error|warning): (.*)$)");
  for (char text[200]; std::fgets(text, sizeof text, editor) != nullptr;) {
    std::string line(text);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::smatch match;
    if (!std::regex_match(line, match, kEditorLine)) {
      problem = "an editor line of another form: " + line;
      break;
    }
    results[std::stoi(match[1])].diagnostics.push_back(match[2].str() + ": " + match[3].str());
  }
  std::fclose(editor);

  debug_info::DebugInfo info;
  if (!debug_info::ReadDebugInfoFile("T.QDB", info, problem)) return results;
  if (info.modules.size() != 1) {
    problem = "a file of expectations holds one module";
    return results;
  }
  std::vector<std::string> words = ObjectWords(folder.Read("t.mpo"));
  const std::vector<debug_info::WordRecord>& records = info.modules[0].words;
  if (words.size() != records.size()) {
    problem = "the object and the debug information count the words differently";
    return results;
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    char value[5];
    std::snprintf(value, sizeof value, "%04X", records[i].value);
    if (records[i].file != 1 || words[i].substr(0, 4) != value) {
      problem = "the object and the debug information disagree on word " + std::to_string(i);
      return results;
    }
    results[records[i].line].words.push_back(words[i]);
  }
  return results;
}

class AssemblerExpectations : public ::testing::TestWithParam<std::string> {};

TEST_P(AssemblerExpectations, EveryLineGivesWhatItsCommentSays) {
  std::ifstream in(kFolder / (GetParam() + ".asm"), std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  std::vector<std::string> lines;
  std::map<int, LineResult> expected;
  for (std::string line; std::getline(contents, line);) {
    lines.push_back(line);
    std::string problem;
    LineResult result;
    ASSERT_TRUE(ReadExpectations(line, result, problem)) << "line " << lines.size() << ": " << problem;
    if (result != LineResult{}) expected[static_cast<int>(lines.size())] = result;
  }
  ASSERT_FALSE(lines.empty());

  std::string problem;
  std::map<int, LineResult> actual = Assemble(contents.str(), problem);
  ASSERT_EQ(problem, "");
  for (int number = 1; number <= static_cast<int>(lines.size()); ++number) {
    const LineResult& want = expected[number];
    const LineResult& got = actual[number];
    EXPECT_EQ(got.words, want.words) << "line " << number << ": " << lines[number - 1];
    EXPECT_EQ(got.diagnostics, want.diagnostics) << "line " << number << ": " << lines[number - 1];
  }
  for (const auto& [number, result] : actual)
    EXPECT_LE(number, static_cast<int>(lines.size())) << "a result for line " << number;
}

std::vector<std::string> ExpectationFiles() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kFolder))
    if (entry.path().extension() == ".asm") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Files, AssemblerExpectations, ::testing::ValuesIn(ExpectationFiles()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace quarn::testing
