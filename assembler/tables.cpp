// The assembler's built-in tables: the diagnostics with their texts and severities, and the opcode
// table that holds the directives and the instruction set (shared with the simulator) between and
// during the passes.
#include <cstring>

#include "assembler/assembler.h"

namespace quarn {

namespace {

// Holds the fixed diagnostic rows, read directly by code, and builds the opcode table that
// statements are looked up in. Opcode entries sit in one array and are chained by NameHash, the
// same hash that places symbols in their buckets. RebuildOpcodeTable empties the table and then
// adds directives and instructions through Insert, which puts the newest entry at the head of its
// chain. InsertPredefinedSymbols fills a freshly reset symbol table in the same way.
struct DiagnosticRow {
  // Lookups go by row position and do not read this; it lets the static_assert check the order.
  Diagnostic code;
  std::string_view text;
  Severity severity;
};

using enum Severity;

// In the order of Diagnostic, whose values are the codes of the message table.
constexpr DiagnosticRow kDiagnostics[] = {
    {kCendAssumed, "WARNING - 'CEND' ASSUMED", Warning},
    {kDendAssumed, "WARNING - 'DEND' ASSUMED", Warning},
    {kDsegAssumed, "WARNING - 'DSEG' ASSUMED", Warning},
    {kSymbolTruncated, "WARNING - SYMBOL TRUNCATED", Warning},
    {kStringTruncated, "WARNING - STRING TRUNCATED", Warning},
    {kTrailingOperands, "WARNING - TRAILING OPERAND(S)", Warning},
    {kPendAssumed, "WARNING - 'PEND' ASSUMED", Warning},
    {kByteValueTruncated, "WARNING - BYTE VALUE TRUNCATED", Warning},
    {kAddressTruncated, "WARNING - VALUE TRUNCATED", Warning},
    {kNullString, "WARNING - NULL STRING DEFINED", Warning},
    {kLastWarning, "**LAST WARNING", Error},  // past the warnings; no statement raises it
    {kAbsoluteValueRequired, "ABSOLUTE VALUE REQUIRED", Error},
    {kDisplacementTooBig, "DISPLACEMENT TOO BIG", Error},
    {kInvalidExpression, "INVALID EXPRESSION", Error},
    {kOutOfBounds, "EXPRESSION OUT OF BOUNDS", Error},
    {kDuplicateDefinition, "DUPLICATE DEFINITION", Error},
    {kInvalidRelocationType, "INVALID RELOCATION TYPE", Error},
    {kInvalidOpcode, "INVALID OPCODE", Error},
    {kInvalidOption, "INVALID OPTION", Error},
    {kInvalidRegisterValue, "INVALID REGISTER VALUE", Error},
    {kInvalidSymbol, "INVALID SYMBOL", Error},
    {kValueTruncated, "VALUE TRUNCATED", Error},
    {kRefAndDef, "SYMBOL USED IN BOTH REF AND DEF", Error},
    {kCopyOpenError, "COPY FILE OPEN ERROR", Error},
    {kExpressionSyntaxError, "EXPRESSION SYNTAX ERROR", Error},
    {kInvalidAbsoluteDirective, "INVALID ABSOLUTE CODE DIRECTIVE", Error},
    {kLabelRequired, "LABEL REQUIRED", Error},
    {kBlankMissing, "BLANK MISSING", Error},
    {kCommaMissing, "COMMA MISSING", Error},
    {kCopyFilenameMissing, "COPY FILENAME MISSING", Error},
    {kIndirectMissing, "INDIRECT (*) MISSING", Error},
    {kSymbolRequired, "SYMBOL REQUIRED", Error},
    {kOperandMissing, "OPERAND MISSING", Error},
    {kRegisterRequired, "REGISTER REQUIRED", Error},
    {kOpenQuoteMissing, "OPEN QUOTE MISSING", Error},
    {kCloseQuoteMissing, "CLOSE QUOTE MISSING", Error},
    {kCloseParenthesisMissing, "CLOSE PARENTHESIS MISSING", Error},
    {kStringRequired, "STRING REQUIRED", Error},
    {kPassConflict, "PASS1/PASS2 OPERAND CONFLICT", Error},
    {kSyntaxError, "SYNTAX ERROR", Error},
    {kUndefinedSymbol, "UNDEFINED SYMBOL", Error},
    {kDivideByZero, "DIVIDE BY ZERO", Error},
    {kIllegalShiftCount, "ILLEGAL SHIFT COUNT", Error},
    {kCannotIndexByZero, "CANNOT INDEX BY REGISTER ZERO", Error},
    {kMacroLineTooLong, "MACRO LINE TOO LONG", Error},
    {kLongQualifier, "LONG MACRO VARIABLE QUALIFIER", Error},
    {kTooManyMacroVariables, "TOO MANY MACRO VARIABLES", Error},
    {kInvalidMacroQualifier, "INVALID MACRO QUALIFIER", Error},
    {kVariableAlreadyDefined, "VARIABLE ALREADY DEFINED", Error},
    {kLabelNotDefined, "LABEL NOT DEFINED", Error},
    {kNoLabelSpecified, "NO LABEL SPECIFIED", Error},
    {kIfLevelExceeded, "$IF LEVEL EXCEEDED", Error},
    {kStoreWithoutOpenMacro, "MACRO PROGRAM ERROR 1", Error},
    {kStoreIntoUndefinedMacro, "MACRO PROGRAM ERROR 2", Error},
    {kStoreIntoOtherMacro, "MACRO PROGRAM ERROR 3", Error},
    {kReadPastMacroEnd, "MACRO PROGRAM ERROR 4", Error},
    {kMalformedReference, "MACRO PROGRAM ERROR 5", Error},
    {kMacroKeywordInBody, "MACRO PROGRAM ERROR 6", Error},
    // the macro-library reader's own conditions
    {kLibraryMemberNotMacro, "LIBRARY MEMBER IS NOT A MACRO", Error},
    {kLibraryMemberIncomplete, "LIBRARY MEMBER ENDS BEFORE $END", Error},
    {kLibraryPrefixInvalid, "INVALID LIBRARY PREFIX", Error},
};

// DiagnosticText and DiagnosticSeverity use the code as the row number, so a row out of place
// would give another diagnostic's text and severity.
static_assert(InEnumOrder(kDiagnostics, &DiagnosticRow::code, kDiagnosticCount),
              "one row per diagnostic, in the order of Diagnostic");

}  // namespace

// The code must be below kDiagnosticCount; it is not checked here.
std::string_view DiagnosticText(Diagnostic code) { return kDiagnostics[code].text; }
Severity DiagnosticSeverity(Diagnostic code) { return kDiagnostics[code].severity; }


namespace {

// The new entry goes in front of its chain, so it hides an older one of the same name from
// LookUpOpcode.
void Insert(OpcodeTable& table, OpcodeEntry entry) {
  int bucket = NameHash(entry.name);
  entry.next = table.buckets[bucket];
  table.entries.push_back(entry);
  table.buckets[bucket] = static_cast<int>(table.entries.size()) - 1;
}

}  // namespace

// Pads short text with blanks and silently cuts long text. The padding matters: names are hashed
// and compared as whole arrays, so "AR0" must have the same trailing characters wherever it comes
// from.
Name MakeName(std::string_view text) {
  Name name;
  name.fill(' ');
  for (std::size_t i = 0; i < name.size() && i < text.size(); ++i) name[i] = text[i];
  return name;
}

// Weights each character by its position, counted from 1, and leaves out blanks after the first
// character. "PA0" gives 80 + 65*2 + 48*3 = 354, which is bucket 49 of 61; "PA4" gives 366 and
// wraps to bucket 0. Any change here moves symbols between buckets and so changes the output
// order.
int NameHash(const Name& name) {
  // Without the cast, a character above 127 could be negative where char is signed, and so could
  // the bucket number.
  int sum = static_cast<unsigned char>(name[0]);
  for (int i = 1; i < 6; ++i)
    if (name[i] != ' ') sum += static_cast<unsigned char>(name[i]) * (i + 1);
  return sum % kBuckets;
}

void InsertDirectives(OpcodeTable& table) {
  // Relies on the Directive values running from 0 without gaps.
  for (int code = 0; code < kDirectiveCount; ++code) {
    OpcodeEntry entry;
    entry.directive = static_cast<Directive>(code);
    entry.name = MakeName(DirectiveName(entry.directive));
    entry.isDirective = true;
    Insert(table, entry);
  }
}

void InsertInstructions(OpcodeTable& table) {
  for (const InstructionForm& form : kInstructionSet) {
    // A form that Assembles turns down gets no entry, so its mnemonic is not found through it.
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
  // Entries and buckets are cleared together, because old chain heads would point at positions
  // that are gone or refilled.
  table.entries.clear();
  table.buckets.fill(-1);
  InsertDirectives(table);
  InsertInstructions(table);
}

// Gives null for an unknown name. The pointer leads into the table's own entries, so do not keep
// it across an Insert or a rebuild.
const OpcodeEntry* LookUpOpcode(const OpcodeTable& table, const Name& name) {
  for (int i = table.buckets[NameHash(name)]; i >= 0; i = table.entries[i].next)
    if (SameName(table.entries[i].name, name)) return &table.entries[i];
  return nullptr;
}

// Counted in words: a branch is followed by a second word holding its address.
int InstructionSize(const OpcodeEntry& entry) {
  return entry.operands == OperandClass::Branch ? 2 : 1;
}

void InsertPredefinedSymbols(SymbolTable& table) {
  constexpr const char* kNames[] = {"PA0", "PA1", "PA2", "PA3", "PA4",
                                    "PA5", "PA6", "PA7", "AR0", "AR1"};
  // Runs parallel to kNames, and the loop's 10 must match both: PA7 is 7, while AR0 starts again
  // at 0.
  constexpr std::uint16_t kValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1};
  for (int i = 0; i < 10; ++i) {
    Symbol symbol;
    symbol.name = MakeName(kNames[i]);
    // This kind keeps DefineLabel from giving the name a new value and LookUpSymbol from recording
    // its uses.
    symbol.kind = SymbolKind::Predefined;
    symbol.value = kValues[i];
    InsertSymbol(table, symbol);
  }
}

}  // namespace quarn
