// The assembler's built-in tables: the message texts, the directive names, and the opcode table that
// holds them and the instruction set (shared with the simulator) between and during the passes.
#include <cstring>

#include "assembler/assembler.h"

namespace quarn {

// Position is the only link between a text and its number, so a new text belongs at the matching
// place. Warnings stand before "**LAST WARNING" and errors after it. One text too many does not
// compile, but one too few leaves a null pointer at the end.
const char* const kMessageTexts[kDiagnosticCount] = {
    "WARNING - 'CEND' ASSUMED", "WARNING - 'DEND' ASSUMED", "WARNING - 'DSEG' ASSUMED",
    "WARNING - SYMBOL TRUNCATED", "WARNING - STRING TRUNCATED", "WARNING - TRAILING OPERAND(S)",
    "WARNING - 'PEND' ASSUMED", "WARNING - BYTE VALUE TRUNCATED", "WARNING - VALUE TRUNCATED",
    "WARNING - NULL STRING DEFINED", "**LAST WARNING", "ABSOLUTE VALUE REQUIRED",
    "DISPLACEMENT TOO BIG", "INVALID EXPRESSION", "EXPRESSION OUT OF BOUNDS",
    "DUPLICATE DEFINITION", "INVALID RELOCATION TYPE", "INVALID OPCODE", "INVALID OPTION",
    "INVALID REGISTER VALUE", "INVALID SYMBOL", "VALUE TRUNCATED",
    "SYMBOL USED IN BOTH REF AND DEF", "COPY FILE OPEN ERROR", "EXPRESSION SYNTAX ERROR",
    "INVALID ABSOLUTE CODE DIRECTIVE", "LABEL REQUIRED", "BLANK MISSING", "COMMA MISSING",
    "COPY FILENAME MISSING", "INDIRECT (*) MISSING", "SYMBOL REQUIRED", "OPERAND MISSING",
    "REGISTER REQUIRED", "OPEN QUOTE MISSING", "CLOSE QUOTE MISSING",
    "CLOSE PARENTHESIS MISSING", "STRING REQUIRED", "PASS1/PASS2 OPERAND CONFLICT",
    "SYNTAX ERROR", "UNDEFINED SYMBOL", "DIVIDE BY ZERO", "ILLEGAL SHIFT COUNT",
    "CANNOT INDEX BY REGISTER ZERO", "MACRO LINE TOO LONG", "LONG MACRO VARIABLE QUALIFIER",
    "TOO MANY MACRO VARIABLES", "INVALID MACRO QUALIFIER", "VARIABLE ALREADY DEFINED",
    "LABEL NOT DEFINED", "NO LABEL SPECIFIED", "$IF LEVEL EXCEEDED", "MACRO PROGRAM ERROR 1",
    "MACRO PROGRAM ERROR 2", "MACRO PROGRAM ERROR 3", "MACRO PROGRAM ERROR 4",
    "MACRO PROGRAM ERROR 5", "MACRO PROGRAM ERROR 6",
    // the macro-library reader's own conditions
    "LIBRARY MEMBER IS NOT A MACRO", "LIBRARY MEMBER ENDS BEFORE $END", "INVALID LIBRARY PREFIX",
};

namespace {

// In the order of insertion: it decides the chain order, and so which name a lookup meets first.
constexpr const char* kDirectiveNames[] = {
    "AORG", "RORG", "DORG", "BSS",  "BES", "DSEG", "DEND", "CSEG", "CEND",
    "PSEG", "PEND", "TITL", "IDT",  "LIST", "UNL", "PAGE", "DATA", "TEXT",
    "EQU",  "DEF",  "REF",  "SREF", "LOAD", "END", "COPY", "OPTION", "MLIB"};

// Puts the entry at the head of its chain, so of two entries with one name the later insertion is
// found first. The link is set before push_back copies the entry into the table.
void Insert(OpcodeTable& table, OpcodeEntry entry) {
  int bucket = NameHash(entry.name);
  entry.next = table.buckets[bucket];
  table.entries.push_back(entry);
  table.buckets[bucket] = static_cast<int>(table.entries.size()) - 1;
}

}  // namespace

// Pads with blanks and cuts longer text without a message, so a caller that wants the truncation
// warning must give it. The padding lets names of different lengths compare over their full width.
Name MakeName(std::string_view text) {
  Name name;
  name.fill(' ');
  for (std::size_t i = 0; i < name.size() && i < text.size(); ++i) name[i] = text[i];
  return name;
}

// Weights each character by its position and skips blanks after the first: "PA0" gives 80 + 65*2 +
// 48*3 = 354, which is bucket 49 of 61. The unsigned casts keep the remainder from going negative.
// A change here changes the order of the chains, and with it the output.
int NameHash(const Name& name) {
  int sum = static_cast<unsigned char>(name[0]);
  for (int i = 1; i < 6; ++i)
    if (name[i] != ' ') sum += static_cast<unsigned char>(name[i]) * (i + 1);
  return sum % kBuckets;
}

void InsertDirectives(OpcodeTable& table) {
  int code = 0;
  for (const char* name : kDirectiveNames) {
    OpcodeEntry entry;
    entry.name = MakeName(name);
    entry.isDirective = true;
    // The position in kDirectiveNames becomes the Directive value, so the names and the
    // enumeration must be reordered together.
    entry.directive = static_cast<Directive>(code++);
    Insert(table, entry);
  }
}

// Runs after InsertDirectives, so instructions stand ahead of directives in a shared bucket. Forms
// that Assembles rejects are left out and cannot be looked up by mnemonic.
void InsertInstructions(OpcodeTable& table) {
  for (const InstructionForm& form : kInstructionSet) {
    if (!Assembles(form)) continue;
    OpcodeEntry entry;
    entry.name = MakeName(form.mnemonic);
    entry.operands = form.operands;
    entry.opcode = form.opcode;
    Insert(table, entry);
  }
}

// Names that a macro library withdrew in one pass come back for the next.
void RebuildOpcodeTable(OpcodeTable& table) {
  table.entries.clear();
  table.buckets.fill(-1);
  InsertDirectives(table);
  InsertInstructions(table);
}

// Returns null for an unknown name. The pointer leads into table.entries, so it is good only until
// the table is next inserted into or rebuilt.
const OpcodeEntry* LookUpOpcode(const OpcodeTable& table, const Name& name) {
  for (int i = table.buckets[NameHash(name)]; i >= 0; i = table.entries[i].next)
    if (SameName(table.entries[i].name, name)) return &table.entries[i];
  return nullptr;
}

// Counts words: a branch carries its address in a second one, as " B 3" gives F900 and 0003.
int InstructionSize(const OpcodeEntry& entry) {
  return entry.operands == OperandClass::Branch ? 2 : 1;
}

void InsertPredefinedSymbols(SymbolTable& table) {
  constexpr const char* kNames[] = {"PA0", "PA1", "PA2", "PA3", "PA4",
                                    "PA5", "PA6", "PA7", "AR0", "AR1"};
  // Runs parallel to kNames, and the numbering restarts at AR0, so AR1 + PA7 is 8. The loop bound
  // of 10 must follow both arrays.
  constexpr std::uint16_t kValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1};
  for (int i = 0; i < 10; ++i) {
    Symbol symbol;
    symbol.name = MakeName(kNames[i]);
    symbol.kind = SymbolKind::Predefined;
    symbol.value = kValues[i];
    InsertSymbol(table, symbol);
  }
}

}  // namespace quarn
