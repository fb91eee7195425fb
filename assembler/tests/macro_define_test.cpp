// Macro definitions fed line by line into one assembler: the records they leave in "$NLIB.DAT",
// compared with bytes worked out by hand, and the rules that keep a line out of the store.
#include <gtest/gtest.h>

#include "assembler/assembler.h"
#include "testing/scratch_folder.h"

namespace quarn::testing {
namespace {

// A stored record: the text, blank-padded to 60 bytes.
std::string Record(const std::string& text) { return text + std::string(60 - text.size(), ' '); }

struct Definer {
  ScratchFolder folder;
  Assembler as;

  explicit Definer(Pass pass = Pass::One) {
    as.pass = pass;
    RebuildOpcodeTable(as.opcodes);
    ResetSymbols(as.module.symbols);
    IoError error;
    EXPECT_TRUE(LockWorkFile(as.macroStoreLock, "$NLIB.DAT", error));
    EXPECT_TRUE(OpenMacroStore(as));
    StartModuleMacros(as);
  }
  ~Definer() {
    CloseMacroStore(as);
    DeleteWorkFile(as.macroStoreLock);
  }

  // The line's diagnostics, by text.
  std::vector<std::string> Feed(const std::string& text) {
    as.statement.line.fill(' ');
    text.copy(as.statement.line.data() + 1, std::min<std::size_t>(text.size(), 60));
    ProcessStatement(as);
    std::vector<std::string> messages;
    Statement& statement = as.statement;
    for (int i = 0; i < statement.diagnosticCount; ++i)
      messages.emplace_back(DiagnosticText(static_cast<Diagnostic>(statement.diagnostics[i])));
    statement.diagnosticCount = 0;
    return messages;
  }

  std::string Stored(int record) const {
    const StoredLine& line = as.macros.records.at(static_cast<std::size_t>(record - 1));
    return std::string(line.data(), line.size());
  }
};

TEST(MacroDefinitions, StoredRecordsCarryEncodedReferencesAndKeywordTags) {
  Definer definer;
  for (const char* line : {"SWAP $MACRO A,B", " LAC :A:", "* not stored", " SACL B.V  X",
                           " LAC A", " $VAR N", " $ASG 'AB':N: TO S", " $IF A.A&$PCALL",
                           " $END"})
    definer.Feed(line);
  const std::vector<std::string> expected = {
      Record("^\x81" "SWAP $MACRO A,B"),
      Record(" LAC ~\x80"),
      Record(" SACL `\x81.\x82  X"),
      Record(" LAC A"),  // a bare name outside $ASG and $IF stays as written
      Record("^\x82 $VAR N"),
      Record("^\x83 $ASG 'AB'~\x82 TO S"),
      Record("^\x84 $IF `\x80.\x84&$PCALL"),
      Record("^\x87 $END"),
  };
  ASSERT_EQ(definer.as.macros.recordCount, 8);
  std::string file;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(definer.Stored(i + 1), expected[i]) << "record " << i + 1;
    file += expected[i];
  }
  const Macro& swap = definer.as.macros.macros[FindMacro(definer.as, MakeName("SWAP"))];
  EXPECT_EQ(swap.firstRecord, 1);
  EXPECT_EQ(swap.lineCount, 8);
  EXPECT_EQ(swap.parameterCount, 2);
  EXPECT_EQ(swap.variableCount, 3);
  EXPECT_FALSE(definer.as.definitionOpen);
  ASSERT_TRUE(FlushMacroStore(definer.as));
  EXPECT_EQ(definer.folder.Read("$nlib.dat"), file);
}

TEST(MacroDefinitions, ColonsAndQualifiersAroundNamesThatAreNoVariables) {
  Definer definer;
  definer.Feed("M $MACRO P");
  definer.Feed(" DATA :Q:,:P:P:,::P:");
  definer.Feed(" TEXT ':P:'");  // inside a character constant a name is text
  definer.Feed(" $END");
  // The colon that closes one reference does not open the next.
  EXPECT_EQ(definer.Stored(2), Record(" DATA :Q:,~\x80P:,:~\x80"));
  EXPECT_EQ(definer.Stored(3), Record(" TEXT ':P:'"));
}

TEST(MacroDefinitions, LineRulesAndTheirDiagnostics) {
  struct Case {
    std::string line;
    std::vector<std::string> diagnostics;
    bool stored;
  };
  const std::vector<Case> cases = {
      // a $VAR or $IF operand must end before column 55
      {" $VAR " + std::string(49, 'V'), {"MACRO LINE TOO LONG"}, false},
      {" $IF " + std::string(50, '1'), {"MACRO LINE TOO LONG"}, false},
      {" $IF " + std::string(49, '1') + " X", {}, true},  // X lies in the columns cleared
      {" $VAR B", {}, true},
      // $ASG needs its five runs; column 55 blank tells a missing part from a cut one
      {" $ASG 'AB' TO", {"SYNTAX ERROR"}, false},
      {" $ASG 'AB' TO " + std::string(41, 'T'), {"MACRO LINE TOO LONG"}, false},
      {" $ASG 1 TO P", {}, true},
      {" $VAR P", {"VARIABLE ALREADY DEFINED"}, true},
      {"'ABC' NOP", {}, true},  // the field scan of a stored line reports nothing
      {"LONGLABEL NOP", {}, true},
      {" LAC P.Q", {"INVALID MACRO QUALIFIER"}, true},
      {" LAC P.SSX", {"LONG MACRO VARIABLE QUALIFIER"}, true},
      // a reference grows the line: past column 60 the line cannot be stored
      {" DATA " + std::string(50, '1') + ",P.V", {"MACRO LINE TOO LONG"}, false},
      {" DATA " + std::string(49, '1') + ",P.V", {}, true},
  };
  for (const Case& c : cases) {
    Definer definer(Pass::Two);
    definer.Feed("M $MACRO P");
    int before = definer.as.macros.recordCount;
    EXPECT_EQ(definer.Feed(c.line), c.diagnostics) << c.line;
    EXPECT_EQ(definer.as.macros.recordCount - before, c.stored ? 1 : 0) << c.line;
  }
  // A qualifier not in the table is stored as S.
  Definer definer(Pass::Two);
  definer.Feed("M $MACRO P");
  definer.Feed(" LAC P.Q");
  EXPECT_EQ(definer.Stored(2), Record(" LAC `\x80.\x81"));
}

TEST(MacroDefinitions, MacroLineTooLongIsStoredAndVariablesStopAt128) {
  Definer named(Pass::Two);
  EXPECT_EQ(named.Feed("LONGNAME $MACRO"), std::vector<std::string>{});
  EXPECT_GE(FindMacro(named.as, MakeName("LONGNA")), 0);

  Definer definer(Pass::Two);
  std::string names;
  for (int i = 0; i < 64; ++i) names += (i ? "," : "") + std::string("P") + std::to_string(i);
  // The names run past column 55: the line is kept, with the names of its first 55 columns.
  std::string line = "M $MACRO " + names.substr(0, 51);
  EXPECT_EQ(definer.Feed(line), std::vector<std::string>{"MACRO LINE TOO LONG"});
  const Macro& macro = definer.as.macros.macros[FindMacro(definer.as, MakeName("M"))];
  EXPECT_EQ(macro.parameterCount, 14);  // P0 to P13 end by column 55
  EXPECT_EQ(definer.as.macros.recordCount, 1);

  Definer many(Pass::Two);
  many.Feed("N $MACRO");
  for (int i = 0; i < 16; ++i) {
    std::string var = " $VAR ";
    for (int k = 0; k < 8; ++k) var += (k ? "," : "") + std::string("V") + std::to_string(i * 8 + k);
    EXPECT_EQ(many.Feed(var), std::vector<std::string>{}) << var;
  }
  EXPECT_EQ(many.Feed(" $VAR W,V3"), (std::vector<std::string>{"TOO MANY MACRO VARIABLES",
                                                               "VARIABLE ALREADY DEFINED"}));
  EXPECT_EQ(many.as.macros.macros[FindMacro(many.as, MakeName("N"))].variableCount, 128);
}

TEST(MacroDefinitions, RedefinitionReusesTheEntryAndANamelessDefinitionIsReadPast) {
  Definer definer;
  definer.Feed("M $MACRO");
  definer.Feed(" NOP");
  definer.Feed(" $END");
  definer.Feed(" $MACRO");  // no name: nothing is stored up to its $END
  definer.Feed(" NOP");
  definer.Feed(" $END");
  definer.Feed("M $MACRO X");
  definer.Feed(" $END");
  ASSERT_EQ(definer.as.macros.macros.size(), 1u);
  const Macro& macro = definer.as.macros.macros[0];
  EXPECT_EQ(macro.firstRecord, 4);
  EXPECT_EQ(macro.lineCount, 2);
  EXPECT_EQ(macro.parameterCount, 1);
  EXPECT_EQ(definer.as.macros.recordCount, 5);
}

TEST(MacroDefinitions, ANewNameGoesToTheEndOfItsBucketChain) {
  Definer definer;
  // A, DZ and FY share bucket 4.
  for (const char* name : {"DZ", "A", "FY"}) {
    definer.Feed(std::string(name) + " $MACRO");
    definer.Feed(" $END");
  }
  const MacroState& macros = definer.as.macros;
  std::vector<std::string> chain;
  for (int i = macros.buckets[4]; i >= 0; i = macros.macros[i].next)
    chain.emplace_back(macros.macros[i].name.data(), 2);
  EXPECT_EQ(chain, (std::vector<std::string>{"DZ", "A ", "FY"}));
}

TEST(MacroDefinitions, StoringOutsideTheOpenDefinitionIsAProgramError) {
  Definer definer(Pass::Two);
  definer.Feed("M $MACRO");
  definer.Feed(" $END");
  definer.Feed("N $MACRO");
  int records = definer.as.macros.recordCount;
  auto store = [&](int macro) {
    StoreDefinitionLine(definer.as, macro);
    Statement& statement = definer.as.statement;
    std::string text;
    if (statement.diagnosticCount > 0)
      text = DiagnosticText(static_cast<Diagnostic>(statement.diagnostics[0]));
    statement.diagnosticCount = 0;
    return text;
  };
  EXPECT_EQ(store(0), "MACRO PROGRAM ERROR 3");
  definer.as.macros.macros[1].defined = false;
  EXPECT_EQ(store(1), "MACRO PROGRAM ERROR 2");
  CloseDefinition(definer.as);
  EXPECT_EQ(store(1), "MACRO PROGRAM ERROR 1");
  EXPECT_EQ(definer.as.macros.recordCount, records);
}

}  // namespace
}  // namespace quarn::testing
