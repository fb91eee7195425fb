// Macro calls in whole assemblies: operands bound to parameters, references substituted, $ASG and
// $IF, nesting at its limits, and the listing of an expansion compared with text written by hand.
#include <gtest/gtest.h>

#include "assembler/tests/harness.h"

namespace quarn::testing {
namespace {

// The words of the module's code as numbers.
std::vector<int> Words(const std::string& object) {
  std::vector<int> words;
  for (const std::string& item : CodeItems(object))
    if (item[0] == 'B') words.push_back(std::stoi(item.substr(1, 4), nullptr, 16));
  return words;
}

// The text between "<" and ">" of each listed line that has them: what a class-0 instruction's
// comment field became.
std::vector<std::string> Shown(const std::string& listing) {
  std::vector<std::string> shown;
  std::size_t at = 0;
  while ((at = listing.find('<', at)) != std::string::npos) {
    std::size_t end = listing.find('>', at);
    std::size_t line = listing.find('\n', at);
    if (end == std::string::npos || end > line) {
      at = line;
      continue;
    }
    shown.push_back(listing.substr(at + 1, end - at - 1));
    at = end;
  }
  return shown;
}

// One word per parameter attribute set, then the value and the text length, for P and for Q;
// the comment field shows both texts.
const std::string kReport = R"( UNL
M $MACRO P,Q
 $VAR F,G
 $ASG 0 TO F
 $ASG 0 TO G
 $IF P.A&$PCALL
 $ASG F.V+1 TO F
 $ENDIF
 $IF P.A&$POPL
 $ASG F.V+2 TO F
 $ENDIF
 $IF P.A&$PSYM
 $ASG F.V+4 TO F
 $ENDIF
 $IF P.A&$PATO
 $ASG F.V+8 TO F
 $ENDIF
 $IF P.A&$PIND
 $ASG F.V+16 TO F
 $ENDIF
 $IF P.A&$PNDX
 $ASG F.V+32 TO F
 $ENDIF
 $IF Q.A&$PCALL
 $ASG G.V+1 TO G
 $ENDIF
 $IF Q.A&$POPL
 $ASG G.V+2 TO G
 $ENDIF
 DATA :F.V:,:P.V:,:P.L:,:G.V:,:Q.V:,:Q.L:
 NOP <:P:> <:Q:>
 $END
 LIST
)";

TEST(MacroExpansion, OperandsBindWithTheirAttributes) {
  struct Case {
    const char* operands;
    std::vector<int> words;  // attributes, value, length of P; then of Q
    std::vector<std::string> texts;
  };
  // PCALL 1, POPL 2, PSYM 4, PATO 8, PIND 16, PNDX 32.
  const std::vector<Case> cases = {
      {"X", {1, 0, 1, 0, 0, 0}, {"X", ""}},
      {"(1,2,3)", {3, 3, 5, 0, 0, 0}, {"1,2,3", ""}},
      {"(A,(B,C))", {3, 2, 7, 0, 0, 0}, {"A,(B,C)", ""}},
      {"()", {3, 0, 0, 0, 0, 0}, {"", ""}},
      {"TAB(3)", {33, 3, 6, 0, 0, 0}, {"TAB(3)", ""}},
      {"*+", {9, 0, 2, 0, 0, 0}, {"*+", ""}},
      {"*", {17, 0, 1, 0, 0, 0}, {"*", ""}},
      {"@5", {5, 5, 2, 0, 0, 0}, {"@5", ""}},
      {"5+3*2", {1, 16, 5, 0, 0, 0}, {"5+3*2", ""}},
      {"1,2,3", {1, 1, 1, 3, 2, 3}, {"1", "2,3"}},
      {",Y", {0, 0, 0, 1, 0, 1}, {"", "Y"}},
      {"'A,B',2", {1, 0x412C, 5, 1, 2, 1}, {"'A,B'", "2"}},
      {"", {0, 0, 0, 0, 0, 0}, {"", ""}},
  };
  for (const Case& c : cases) {
    Assembly run = Assemble(kReport + " M " + c.operands + "\n");
    std::vector<int> words = Words(run.object);
    ASSERT_GE(words.size(), 6u) << c.operands;
    words.resize(6);
    EXPECT_EQ(words, c.words) << c.operands;
    EXPECT_EQ(Shown(run.listing), c.texts) << c.operands;
    // Binding reads operands for their values only: no diagnostic, and no name enters the table.
    EXPECT_EQ(Diagnostics(run.listing), std::vector<std::string>{}) << c.operands;
    EXPECT_EQ(run.listing.find("UNDEFINED"), std::string::npos) << c.operands;
  }
}

// The last parameter takes the rest of the operands: an index inside it still counts.
TEST(MacroExpansion, AnIndexedOperandTakingTheRestIsBothIndexedAndAList) {
  Assembly run = Assemble(
      "L $MACRO P\n DATA :P.V:\n $IF P.A&$PNDX&$POPL&$PCALL\n DATA 1\n $ENDIF\n $END\n"
      " L TAB(3),X\n");
  EXPECT_EQ(Words(run.object), (std::vector<int>{2, 1}));
  EXPECT_EQ(Diagnostics(run.listing), std::vector<std::string>{});
}

TEST(MacroExpansion, ReferencesSubstituteByQualifier) {
  const std::string source = R"(SYM EQU -5
 UNL
M $MACRO N
 $ASG 'HELLO' TO N.SS
 NOP <:N:|:N.V:|:N.L:|:N.A:|:N.SS:|:N.SV:|:N.SL:|:N.SA:>
 NOP <:N.S:>
 NOP <N.S|N.V|N.L|N.SS|N.SV|N.SL|N.A>
 NOP <N>
 $END
 LIST
 M SYM
)";
  Assembly run = Assemble(source);
  EXPECT_EQ(Shown(run.listing),
            (std::vector<std::string>{"SYM|-5|3||HELLO|-5|5|", "SYM", "SY|  |  |HE|  |  |", "N"}));
  EXPECT_EQ(Diagnostics(run.listing), std::vector<std::string>{});

  // A text of more than six characters names no symbol; a missing name becomes a symbol, as an
  // undefined one or, when it names a macro, as a defined one.
  Assembly names = Assemble(R"( UNL
M $MACRO N
 NOP <:N.SV:>
 $END
 LIST
 M LONGNAME
 M FRESH
 M M
)");
  EXPECT_EQ(Shown(names.listing), (std::vector<std::string>{"0", "0", "0"}));
  EXPECT_EQ(Diagnostics(names.listing), std::vector<std::string>{"UNDEFINED SYMBOL"});
  EXPECT_NE(names.listing.find("THE FOLLOWING SYMBOLS ARE UNDEFINED\n  FRESH \n"), std::string::npos);
  EXPECT_EQ(names.listing.find("  M     \n"), std::string::npos);
}

// Each condition decides between DATA 1 and DATA 0.
TEST(MacroExpansion, Conditions) {
  struct Case {
    const char* condition;
    const char* operands;
    int word;
    std::vector<std::string> diagnostics;
  };
  const std::vector<Case> cases = {
      {"P.V=3", "3", 1, {}},
      {"P.V#=3", "3", 0, {}},
      {"P.V>2&P.V<4", "3", 1, {}},
      {"P.V>5++Q.V>5", "1,9", 1, {}},
      {"P.V>5++Q.V>5&P.V=2", "1,9", 0, {}},  // left to right: (F or T) and F
      {"--P.V=3", "3", 0, {}},
      {"(P.V=1++P.V=3)&Q.V=2", "3,2", 1, {}},
      {"(P.V+1)=4", "3", 1, {}},  // a parenthesis that opens an expression
      {"P.V-1>1", "3", 1, {}},
      {"P.V", "7", 1, {}},
      {"P.V", "0", 0, {}},
      {"P.S=16961", "AB", 1, {}},  // first character plus 256 times the second
      {"P.L=0", "", 1, {}},
      {"P.A&$PCALL", "X", 1, {}},
      {"P.A&$PCALL", ",Y", 0, {}},
      {"P.A&$PCALL&$POPL", "(1,2)", 1, {}},
      {"(P.A&$PCALL)++(Q.A&$PCALL)", ",Y", 1, {}},
      {"(P.A&$PCALL)++(Q.A&$PCALL)", ",", 0, {}},
      {"P.SA&$UNDF", "NOSUCH", 1, {}},
      {"P.SA&$REL", "HERE", 1, {}},
      {"P.SA&$REL", "VALUE", 0, {}},
      {"P.SA&$DEF", "HERE", 1, {}},
      {"P.SA&$UNDF", "HERE", 0, {}},
      {"P.SA&$REF", "OUTER", 1, {}},
      // bare terms stand alone; operators need a term after them
      {"P.V&Q.V=1", "1,1", 0, {"SYNTAX ERROR"}},
      {"--P.V", "1", 0, {"SYNTAX ERROR"}},
      {"P.V=1&", "1", 0, {"SYNTAX ERROR"}},
      {"P.V=1&&Q.V=1", "1,1", 0, {"SYNTAX ERROR"}},
      {"P.V=1&--Q.V=2", "1,3", 0, {"SYNTAX ERROR"}},  // one operator before a term, not two
      {"P.V=0++--Q.V=2", "1,3", 0, {"SYNTAX ERROR"}},
      {"P.A", "X", 0, {"SYNTAX ERROR"}},
      {"P.A&$PFOO", "X", 0, {"SYNTAX ERROR"}},
      {")", "", 0, {"INVALID SYMBOL"}},
      {"(P.V=1", "1", 1, {"CLOSE PARENTHESIS MISSING"}},
  };
  for (const Case& c : cases) {
    std::string source =
        std::string(" DEF HERE\n REF OUTER\nVALUE EQU 1\nHERE BSS 0\nC $MACRO P,Q\n $IF ") +
        c.condition + "\n DATA 1\n $ELSE\n DATA 0\n $ENDIF\n $END\n C " + c.operands + "\n";
    Assembly run = Assemble(source);
    std::vector<int> words = Words(run.object);
    ASSERT_FALSE(words.empty()) << c.condition;
    EXPECT_EQ(words[0], c.word) << c.condition << " with " << c.operands;
    EXPECT_EQ(Diagnostics(run.listing), c.diagnostics) << c.condition;
  }
}

TEST(MacroExpansion, AssignmentsByQualifier) {
  struct Case {
    const char* assignment;
    const char* operand;
    const char* shown;  // text, value and length of S afterwards
    std::vector<std::string> diagnostics;
  };
  const std::vector<Case> cases = {
      {"'AB':P: TO S", "12", "AB12|0|4", {}},
      {"'IT''S' TO S", "", "IT'S|0|4", {}},
      {"P.V+1 TO S", "4", "4|5|1", {}},  // the text is what the last reference stood for
      {"P TO S", "AB", "AB|16961|2", {}},
      {"7 TO S.V", "", "|7|0", {}},
      {"'XY' TO S.S", "", "XY|0|2", {}},
      {"P.L TO S.L", "ABC", "|0|0", {}},
      {"'SEVENTEEN' TO S", "", "SEVENTEEN|0|9", {}},
      {"'XY' INTO S", "", "|0|0", {"SYNTAX ERROR"}},
      {"'XY' TO NOVAR", "", "|0|0", {"SYNTAX ERROR"}},
  };
  for (const Case& c : cases) {
    std::string source = std::string(" UNL\nA $MACRO P\n $VAR S\n $ASG ") + c.assignment +
                         "\n NOP <:S:|:S.V:|:S.L:>\n $END\n LIST\n A " + c.operand + "\n";
    Assembly run = Assemble(source);
    EXPECT_EQ(Shown(run.listing), std::vector<std::string>{c.shown}) << c.assignment;
    EXPECT_EQ(Diagnostics(run.listing), c.diagnostics) << c.assignment;
  }
}

TEST(MacroExpansion, AttributeSetsAndSymbolsThroughAssignment) {
  // M names a macro, so its reference makes it a defined symbol with $MAC, free of the pass-2
  // checks an EQU or a label would put on a value a macro changes.
  const std::string source = R"(M $MACRO P,Q
 $ASG Q.A++$PSYM++$PIND TO P.A
 $IF P.A&$PSYM&$PIND&$PCALL
 DATA 1
 $ENDIF
 $IF P.SA&$MAC
 $ASG 42 TO P.SV
 $ENDIF
 $ASG 'TXT' TO P.SS
 $IF P.SA&$STR
 DATA :P.SV:,:P.SL:
 $ENDIF
 $END
 M M,Y
)";
  Assembly run = Assemble(source);
  EXPECT_EQ(Words(run.object), (std::vector<int>{1, 42, 3}));
  EXPECT_EQ(Diagnostics(run.listing), std::vector<std::string>{});
}

TEST(MacroExpansion, ConditionalLevelsAndElses) {
  auto nested = [](int levels) {
    std::string source = "N $MACRO\n";
    for (int i = 0; i < levels; ++i) source += " $IF 1\n";
    source += " DATA 7\n";
    for (int i = 0; i < levels; ++i) source += " $ENDIF\n";
    return source + " DATA 8\n $END\n N\n";
  };
  Assembly deepest = Assemble(nested(44));
  EXPECT_EQ(Words(deepest.object), (std::vector<int>{7, 8}));
  EXPECT_EQ(Diagnostics(deepest.listing), std::vector<std::string>{});
  Assembly beyond = Assemble(nested(45));
  EXPECT_EQ(Words(beyond.object), std::vector<int>{});  // the expansion ends at the 45th
  EXPECT_EQ(Diagnostics(beyond.listing), std::vector<std::string>{"$IF LEVEL EXCEEDED"});

  // Skipped code obeys its nesting but evaluates nothing; $ELSE and $ENDIF with no $IF open are
  // ignored; a second $ELSE ends the expansion.
  Assembly skipped = Assemble(R"(S $MACRO
 $IF 0
 $IF )
 DATA 1
 $ELSE
 DATA 2
 $ENDIF
 $ELSE
 DATA 3
 $ENDIF
 $ELSE
 DATA 4
 $ENDIF
 $IF 1
 DATA 5
 $ELSE
 DATA 6
 $ELSE
 DATA 7
 $ENDIF
 DATA 8
 $END
 S
)");
  EXPECT_EQ(Words(skipped.object), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(Diagnostics(skipped.listing), std::vector<std::string>{});
}

TEST(MacroExpansion, NestedCallsAndTheDepthBound) {
  const std::string countdown = "R $MACRO N\n $IF N.V>0\n R :N.V:-1\n $ENDIF\n DATA :N.V:\n $END\n";
  Assembly deep = Assemble(countdown + " R 999\n");
  EXPECT_EQ(deep.status, 0);
  EXPECT_EQ(Words(deep.object).size(), 1000u);
  EXPECT_EQ(Words(deep.object).back(), 999);

  Assembly endless = Assemble(countdown + " R 1000\n");
  EXPECT_EQ(endless.status, 2);
  EXPECT_NE(endless.console.find("MACRO CALLS NESTED DEEPER THAN 1000 LEVELS - PROGRAM HALTED\n"),
            std::string::npos);
  EXPECT_EQ(endless.leftovers, std::vector<std::string>{});
  EXPECT_EQ(endless.listing, "");

  // Two calls a level stay shallow but double at every level: the lines read are bounded too.
  Assembly doubling = Assemble("F $MACRO N\n $IF N.V>0\n F :N.V:-1\n F :N.V:-1\n $ENDIF\n $END\n F 40\n");
  EXPECT_EQ(doubling.status, 2);
  EXPECT_NE(doubling.console.find("MACRO EXPANSIONS READ MORE THAN 2000000 LINES - PROGRAM HALTED\n"),
            std::string::npos);
}

TEST(MacroExpansion, AGrowingTextStopsTheRun) {
  Assembly run = Assemble(R"(X EQU 1
G $MACRO N
 $IF N.SL=0
 $ASG 'AB' TO N.SS
 $ENDIF
 $ASG :N.SS::N.SS: TO N.SS
 G :N:
 $END
 G X
)");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.console.find("ERROR IN NEW$ GETTING PACKET OF LENGTH 8000\n"
                             "ERROR DETECTED PROGRAM HALTED\n"),
            std::string::npos);
  EXPECT_EQ(run.leftovers, std::vector<std::string>{});
}

// A string given to a symbol again replaces the one it had: 8191 reassignments of one 16384-
// character string hold 16384 characters, not the 134 MB they add up to.
TEST(MacroExpansion, AReassignedSymbolStringIsNotCountedTwice) {
  std::string source = R"(X EQU 1
B $MACRO N
 $ASG :N.SS: TO N.SS
 $END
T $MACRO D
 $IF D.V>0
 T :D.V:-1
 T :D.V:-1
 $ENDIF
 B X
 $END
L $MACRO N
 DATA :N.SL:
 $END
G $MACRO N
 $ASG 'ABCDEFGH' TO N.SS
)";
  for (int i = 0; i < 11; ++i) source += " $ASG :N.SS::N.SS: TO N.SS\n";
  source += " $END\n G X\n T 12\n L X\n";
  Assembly run = Assemble(source);
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_EQ(Words(run.object), std::vector<int>{16384});
}

TEST(MacroExpansion, MacrosBelongToTheirModuleAndHideOpcodes) {
  Assembly run = Assemble(R"(LAC $MACRO A
 DATA :A:
 $END
 LAC 5
 END
 LAC 5
)");
  std::vector<std::string> items = CodeItems(run.object);
  EXPECT_EQ(items, (std::vector<std::string>{"B0005"}));
  // The second module knows no macro: LAC is the instruction again.
  EXPECT_NE(run.object.find("B2005"), std::string::npos);
  EXPECT_EQ(Diagnostics(run.listing), std::vector<std::string>{});
}

// With two modules in the source, pass 2 rebuilds each symbol table from the summary pass 1
// wrote; a symbol a macro reference created as $MAC must come back as one, or the two passes
// take different branches.
TEST(MacroExpansion, AMacroSymbolKeepsItsAttributeThroughTheModuleSummary) {
  Assembly run = Assemble("M $MACRO P\n $IF P.SA&$MAC\n DATA 1\n $ENDIF\n $END\n M M\n"
                          "HERE DATA 5\n END\n DATA 0\n");
  EXPECT_EQ(Words(run.object), (std::vector<int>{1, 5}));
  EXPECT_EQ(Diagnostics(run.listing), std::vector<std::string>{});
}

// A copied file comes in after the line that named it: after the whole call. END ends the module
// and with it the expansion.
TEST(MacroExpansion, CopyAndEndInACall) {
  Assembly copy = Assemble("M $MACRO\n COPY INC.ASM\n COPY INC.ASM\n DATA 1\n $END\n M\n DATA 2\n",
                           {{"inc.asm", " DATA 9\n"}});
  EXPECT_EQ(Words(copy.object), (std::vector<int>{1, 9, 2}));
  EXPECT_EQ(Diagnostics(copy.listing), std::vector<std::string>{"COPY FILE OPEN ERROR"});

  Assembly end = Assemble("E $MACRO\n END\n DATA 1\n $END\n E\n DATA 2\n");
  EXPECT_EQ(Words(end.object), std::vector<int>{});
  EXPECT_EQ(end.object.find("B0001"), std::string::npos);
  EXPECT_NE(end.object.find("B0002"), std::string::npos);  // the next module
}

TEST(MacroExpansion, MalformedStoredLinesAreProgramErrors) {
  Assembly run = Assemble(R"(M $MACRO
 NOP ~X
 $MACRO
 DATA 1
 $END
 M
)");
  EXPECT_EQ(Diagnostics(run.listing),
            (std::vector<std::string>{"MACRO PROGRAM ERROR 5", "MACRO PROGRAM ERROR 6"}));
  EXPECT_EQ(Words(run.object), std::vector<int>{1});
}

// The listing of calls, written out by hand: the calling line, then the expansion's own lines
// numbered from 1 with the caller's marker; keyword lines and skipped lines are not listed, a
// keyword line with a diagnostic is, without its tag.
TEST(MacroExpansion, ListingOfAnExpansion) {
  Assembly run = Assemble(ReadFixture("macro.asm"));
  EXPECT_EQ(run.listing, ReadFixture("macro.lst"));
  EXPECT_EQ(run.console, ReadFixture("macro.console"));
}

}  // namespace
}  // namespace quarn::testing
