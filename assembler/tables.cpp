// The assembler's built-in tables: the message texts, the directive and instruction names with their
// opcode words and classes, and the opcode table that holds them between and during the passes.
#include <cstring>

#include "assembler/assembler.h"

namespace quarn {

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

struct Instruction {
  const char* name;
  std::uint16_t opcode;
  std::uint8_t instructionClass;
};

constexpr Instruction kInstructions[] = {
    {"ABS", 0x7F88, 0},  {"APAC", 0x7F8F, 0}, {"CALA", 0x7F8C, 0}, {"DINT", 0x7F81, 0},
    {"EINT", 0x7F82, 0}, {"NOP", 0x7F80, 0},  {"PAC", 0x7F8E, 0},  {"ROVM", 0x7F8A, 0},
    {"RET", 0x7F8D, 0},  {"SOVM", 0x7F8B, 0}, {"SPAC", 0x7F90, 0}, {"ZAC", 0x7F89, 0},
    {"PUSH", 0x7F9C, 0}, {"POP", 0x7F9D, 0},
    {"ADDH", 0x6000, 1}, {"ADDS", 0x6100, 1}, {"AND", 0x7900, 1},  {"DMOV", 0x6900, 1},
    {"XOR", 0x7800, 1},  {"LDP", 0x6F00, 1},  {"LST", 0x7B00, 1},  {"LT", 0x6A00, 1},
    {"LTA", 0x6C00, 1},  {"LTD", 0x6B00, 1},  {"MAR", 0x6800, 1},  {"MPY", 0x6D00, 1},
    {"OR", 0x7A00, 1},   {"SST", 0x7C00, 1},  {"SUBC", 0x6400, 1}, {"SUBH", 0x6200, 1},
    {"SUBS", 0x6300, 1}, {"TBLR", 0x6700, 1}, {"TBLW", 0x7D00, 1}, {"ZALH", 0x6500, 1},
    {"ZALS", 0x6600, 1},
    {"B", 0xF900, 2},    {"BANZ", 0xF400, 2}, {"BGEZ", 0xFD00, 2}, {"BGZ", 0xFC00, 2},
    {"BIOZ", 0xF600, 2}, {"BLZ", 0xFA00, 2},  {"BLEZ", 0xFB00, 2}, {"BNZ", 0xFE00, 2},
    {"BV", 0xF500, 2},   {"BZ", 0xFF00, 2},   {"CALL", 0xF800, 2},
    {"SACH", 0x5800, 3}, {"SACL", 0x5000, 3},
    {"IN", 0x4000, 4},   {"OUT", 0x4800, 4},
    {"LAR", 0x3800, 5},  {"SAR", 0x3000, 5},
    {"ADD", 0x0000, 6},  {"LAC", 0x2000, 6},  {"SUB", 0x1000, 6},
    {"LARK", 0x7000, 7},
    {"MPYK", 0x8000, 8},
    {"LACK", 0x7E00, 9}, {"LDPK", 0x6E00, 9},
    {"LARP", 0x6800, 10},
};

void Insert(OpcodeTable& table, OpcodeEntry entry) {
  int bucket = NameHash(entry.name);
  entry.next = table.buckets[bucket];
  table.entries.push_back(entry);
  table.buckets[bucket] = static_cast<int>(table.entries.size()) - 1;
}

}  // namespace

Name MakeName(std::string_view text) {
  Name name;
  name.fill(' ');
  for (std::size_t i = 0; i < name.size() && i < text.size(); ++i) name[i] = text[i];
  return name;
}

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
    entry.directive = static_cast<Directive>(code++);
    Insert(table, entry);
  }
}

void InsertInstructions(OpcodeTable& table) {
  for (const Instruction& instruction : kInstructions) {
    OpcodeEntry entry;
    entry.name = MakeName(instruction.name);
    entry.instructionClass = instruction.instructionClass;
    entry.opcode = instruction.opcode;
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

const OpcodeEntry* LookUpOpcode(const OpcodeTable& table, const Name& name) {
  for (int i = table.buckets[NameHash(name)]; i >= 0; i = table.entries[i].next)
    if (SameName(table.entries[i].name, name)) return &table.entries[i];
  return nullptr;
}

int InstructionSize(const OpcodeEntry& entry) { return entry.instructionClass == 2 ? 2 : 1; }

void InsertPredefinedSymbols(SymbolTable& table) {
  constexpr const char* kNames[] = {"PA0", "PA1", "PA2", "PA3", "PA4",
                                    "PA5", "PA6", "PA7", "AR0", "AR1"};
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
