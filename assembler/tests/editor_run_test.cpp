// The editor's run: the buffer assembled as quarnmac assembles the file, its diagnostics at their
// places in the right files, its modules, symbols, references and macros kept, and nothing written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "assembler/editor_run.h"
#include "assembler/tests/harness.h"
#include "testing/console_capture.h"
#include "testing/scratch_folder.h"

namespace quarn {
namespace {

struct EditorAssembly {
  int status = 0;
  RunFacts facts;
};

EditorAssembly AssembleBuffer(const std::string& folder, const std::string& name,
                              const std::string& text) {
  EditorAssembly result;
  EditorRun run;
  run.sourceText = text;
  run.folder = folder;
  testing::ConsoleCapture console;
  Assembler as;
  console.Attach(as.console);
  result.status = RunEditorAssembly(as, run, folder + "/" + name);
  result.facts = std::move(run.facts);
  return result;
}

std::vector<std::string> Texts(const RunFacts& facts) {
  std::vector<std::string> texts;
  for (const FactDiagnostic& diagnostic : facts.diagnostics) texts.emplace_back(DiagnosticText(static_cast<Diagnostic>(diagnostic.code)));
  return texts;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::string text;
  IoError error;
  ReadWholeFile(path.string(), text, error);
  return text;
}

std::string Trim(const Name& name) {
  std::string text(name.data(), name.size());
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(EditorRun, DiagnosticsStandWhereTheyAreInTheFilesThatHoldThem) {
  testing::ScratchFolder folder;
  folder.Write("inc.asm", "* included\n       SACL NOWHER\n");
  // Another run's work file in the folder is neither read nor touched.
  folder.Write("$temp.dat", "another run's");
  const std::string buffer =
      "       IDT  'ONE'\n"
      "       LAC  UNDEF1\n"        // 2: the symbol, column 13
      "M      $MACRO A\n"
      "       ADD  :A:\n"
      "       $END\n"
      "       M    UNDEF2\n"         // 6: in the call's expansion, so the calling line, no column
      "       COPY INC.ASM\n"        // the COPY file's line 2, column 13
      "       END\n"
      "       IDT  'TWO'\n"          // 9: the second module numbers its lines from 1 again
      "X      NOP\n"
      "X      NOP\n"                 // 11: the label, column 1
      "       END\n";
  EditorAssembly run = AssembleBuffer(folder.path(), "t.asm", buffer);
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.facts.files.size(), 2u);
  EXPECT_EQ(run.facts.files[0], folder.path() + "/t.asm");
  EXPECT_EQ(run.facts.files[1], folder.path() + "/inc.asm");
  struct Expected {
    int file, line, column;
    Diagnostic code;
  };
  const Expected expected[] = {{0, 2, 13, kUndefinedSymbol},
                               {0, 6, 0, kUndefinedSymbol},
                               {1, 2, 13, kUndefinedSymbol},
                               {0, 11, 1, kDuplicateDefinition}};
  ASSERT_EQ(run.facts.diagnostics.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const FactDiagnostic& diagnostic = run.facts.diagnostics[i];
    EXPECT_EQ(diagnostic.place.file, expected[i].file);
    EXPECT_EQ(diagnostic.place.line, expected[i].line);
    EXPECT_EQ(diagnostic.place.column, expected[i].column);
    EXPECT_EQ(diagnostic.code, expected[i].code);
  }

  ASSERT_EQ(run.facts.modules.size(), 2u);
  const ModuleFacts& one = run.facts.modules[0];
  const ModuleFacts& two = run.facts.modules[1];
  EXPECT_EQ(std::string(one.identifier.data(), 8), "ONE     ");
  EXPECT_EQ(one.start.line, 1);
  EXPECT_EQ(one.end.line, 8);
  EXPECT_EQ(two.start.line, 9);
  EXPECT_EQ(two.end.line, 12);
  ASSERT_EQ(one.macros.size(), 1u);
  EXPECT_EQ(Trim(one.macros[0].name), "M");
  EXPECT_EQ(one.macros[0].place.line, 3);
  EXPECT_EQ(one.macros[0].prototype, "M      $MACRO A");
  // X: defined on line 10 of the file (its second definition is the duplicate).
  bool found = false;
  for (const FactReference& reference : two.references) {
    if (Trim(two.symbols[static_cast<std::size_t>(reference.symbol)].name) != "X") continue;
    EXPECT_TRUE(reference.definition);
    if (!found) {
      EXPECT_EQ(reference.place.line, 10);
    }
    found = true;
  }
  EXPECT_TRUE(found);

  EXPECT_EQ(folder.Read("$temp.dat"), "another run's");
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2) << "the run wrote no file of its own";
}

TEST(EditorRun, TheBufferNotTheFileIsAssembledAndCopyNamesAreTakenFromItsFolder) {
  testing::ScratchFolder folder;
  folder.Write("src/t.asm", "       LAC  X\n");  // the file on disk, not what is assembled
  folder.Write("src/defs.asm", "X      EQU  5\n");
  EditorAssembly run = AssembleBuffer(folder.path() + "/src", "t.asm",
                                      "       COPY DEFS.ASM\n       LAC  X\n       END\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.facts.diagnostics.empty());
  // A file that copies itself is refused as quarnmac refuses it, buffer or not.
  EditorAssembly self = AssembleBuffer(folder.path() + "/src", "t.asm", "       COPY T.ASM\n");
  EXPECT_EQ(Texts(self.facts), std::vector<std::string>{"COPY FILE OPEN ERROR"});
}

// The listing numbers 70,000 as 4464 (16 bits, shown in 4 digits); the editor wants the line.
TEST(EditorRun, PlacesCountTheFilesLinesPastWhatTheListingShows) {
  testing::ScratchFolder folder;
  std::string text;
  for (int line = 1; line < 70000; ++line) text += "       NOP\n";
  text += "       LAC  UNDEF\n       END\n";
  EditorAssembly run = AssembleBuffer(folder.path(), "long.asm", text);
  ASSERT_EQ(run.facts.diagnostics.size(), 1u);
  EXPECT_EQ(run.facts.diagnostics[0].place.line, 70000);
  ASSERT_EQ(run.facts.modules.size(), 1u);
  EXPECT_EQ(run.facts.modules[0].end.line, 70001);
}

// For every fixture and example the buffer's diagnostics are those of quarnmac's listing of the
// file, in the same order.
TEST(EditorRun, TheDiagnosticsAreTheListingsForEveryFixtureAndExample) {
  std::vector<std::filesystem::path> sources;
  for (const char* folder : {"/assembler/tests/fixtures", "/examples", "/examples/lib"})
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QUARN_SOURCE_DIR) + folder))
      if (entry.path().extension() == ".asm") sources.push_back(entry.path());
  ASSERT_GE(sources.size(), 8u);
  for (const std::filesystem::path& source : sources) {
    SCOPED_TRACE(source.string());
    std::string text = ReadFile(source);
    std::vector<std::pair<std::string, std::string>> beside;
    for (const auto& entry : std::filesystem::directory_iterator(source.parent_path()))
      if (entry.is_regular_file() && entry.path() != source)
        beside.push_back({entry.path().filename().string(), ReadFile(entry.path())});
    testing::Assembly disk = testing::Assemble(text, beside);
    // The library notices are listing lines, not diagnostics.
    std::vector<std::string> listed;
    for (const std::string& message : testing::Diagnostics(disk.listing))
      if (message != "OPCODES RE-DEFINED" && message != "MACROS RE-DEFINED") listed.push_back(message);
    EditorAssembly editor = AssembleBuffer(source.parent_path().string(), "t.asm", text);
    EXPECT_EQ(Texts(editor.facts), listed);
    EXPECT_EQ(editor.status, disk.status);
  }
}

}  // namespace
}  // namespace quarn
