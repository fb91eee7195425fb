// The run-wide record of quarnmac and the operations its units offer one another. One Assembler
// lives for one run; every operation takes it first, so that a test can run the program twice in
// one process. Module state sits beside the run state because pass 2 of a single-module source
// reuses what pass 1 left in the tables.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/number_text.h"
#include "platform/textfile.h"
#include "platform/worklock.h"
#include "core/instruction_set.h"
#include "assembler/debug_records.h"

namespace quarn {

using Name = std::array<char, 6>;   // symbols, sections, opcodes: blank-padded
using Ident = std::array<char, 8>;  // module identifiers

Name MakeName(std::string_view text);
inline bool SameName(const Name& a, const Name& b) {
  std::uint32_t a4, b4;
  std::uint16_t a2, b2;
  __builtin_memcpy(&a4, a.data(), 4);
  __builtin_memcpy(&b4, b.data(), 4);
  __builtin_memcpy(&a2, a.data() + 4, 2);
  __builtin_memcpy(&b2, b.data() + 4, 2);
  return a4 == b4 && a2 == b2;
}
inline constexpr Ident kNoIdentifier = {'N', 'O', '$', 'I', 'D', 'T', ' ', ' '};
inline constexpr int kBuckets = 61;
inline constexpr int kLineColumns = 60;
inline constexpr int kSourceLevels = 11;
inline constexpr int kMaxLineDiagnostics = 10;

// Shared by the opcode, symbol and macro tables.
int NameHash(const Name& name);

// A table indexed by an enum holds one row per value, in the enum's order: checked at compile
// time, so that a value added to one cannot go missing from the other.
template <typename Row, std::size_t N, typename Code>
constexpr bool InEnumOrder(const Row (&rows)[N], Code Row::*code, int count) {
  int index = 0;
  for (const Row& row : rows)
    if (static_cast<int>(row.*code) != index++) return false;
  return index == count;
}

// ---- diagnostics (the codes of the message table) ----
enum Diagnostic : std::uint8_t {
  kCendAssumed = 0, kDendAssumed, kDsegAssumed, kSymbolTruncated, kStringTruncated,
  kTrailingOperands, kPendAssumed, kByteValueTruncated, kAddressTruncated, kNullString,
  kLastWarning, kAbsoluteValueRequired, kDisplacementTooBig, kInvalidExpression,
  kOutOfBounds, kDuplicateDefinition, kInvalidRelocationType, kInvalidOpcode, kInvalidOption,
  kInvalidRegisterValue, kInvalidSymbol, kValueTruncated, kRefAndDef, kCopyOpenError,
  kExpressionSyntaxError, kInvalidAbsoluteDirective, kLabelRequired, kBlankMissing,
  kCommaMissing, kCopyFilenameMissing, kIndirectMissing, kSymbolRequired, kOperandMissing,
  kRegisterRequired, kOpenQuoteMissing, kCloseQuoteMissing, kCloseParenthesisMissing,
  kStringRequired, kPassConflict, kSyntaxError, kUndefinedSymbol, kDivideByZero,
  kIllegalShiftCount, kCannotIndexByZero, kMacroLineTooLong, kLongQualifier,
  kTooManyMacroVariables, kInvalidMacroQualifier, kVariableAlreadyDefined, kLabelNotDefined,
  kNoLabelSpecified, kIfLevelExceeded, kStoreWithoutOpenMacro, kStoreIntoUndefinedMacro,
  kStoreIntoOtherMacro, kReadPastMacroEnd, kMalformedReference, kMacroKeywordInBody,
  kLibraryMemberNotMacro, kLibraryMemberIncomplete, kLibraryPrefixInvalid, kDiagnosticCount
};
// Heads every listing page; the object trailer names the assembler by the same version.
inline constexpr std::string_view kAssemblerBanner = "QUARN FAMILY MACRO ASSEMBLER   PC2.1 84.107";
inline constexpr std::string_view kAssemblerCreator = "ASMQUARN  PC2.1 84.107";
enum class Severity : std::uint8_t { Warning, Error };
std::string_view DiagnosticText(Diagnostic code);
Severity DiagnosticSeverity(Diagnostic code);

// ---- the built-in tables ----
enum class Directive : std::uint8_t {
  AORG, RORG, DORG, BSS, BES, DSEG, DEND, CSEG, CEND, PSEG, PEND, TITL, IDT, LIST, UNL, PAGE,
  DATA, TEXT, EQU, DEF, REF, SREF, LOAD, END, COPY, OPTION, MLIB
};
inline constexpr int kDirectiveCount = static_cast<int>(Directive::MLIB) + 1;

// The instruction set, with its operand classes, is one table shared with the simulator.
// The two classes whose members differ in their operands tell them apart by these opcodes.
inline constexpr std::uint16_t kStoreHighOpcode = 0x5800;  // SACH: the shifts 1 and 4 as well
inline constexpr std::uint16_t kLoadPageOpcode = 0x6E00;   // LDPK: absolute 0 or 1

struct OpcodeEntry {
  Name name{};
  bool isDirective = false;
  Directive directive = Directive::AORG;
  OperandClass operands = OperandClass::None;
  std::uint16_t opcode = 0;
  int next = -1;
};

struct OpcodeTable {
  std::vector<OpcodeEntry> entries;
  std::array<int, kBuckets> buckets{};
};

void InsertDirectives(OpcodeTable& table);
void InsertInstructions(OpcodeTable& table);
void RebuildOpcodeTable(OpcodeTable& table);
const OpcodeEntry* LookUpOpcode(const OpcodeTable& table, const Name& name);  // null: not found
int InstructionSize(const OpcodeEntry& entry);

// ---- sections and symbols ----
enum class SectionKind : std::uint8_t { Program, Data, Common };

struct Section {
  SectionKind kind = SectionKind::Program;
  Name name{};
  std::uint16_t size = 0;    // high-water mark of its location counter
  std::uint16_t number = 0;  // common number, given at the pass-2 module start
};

enum class Relocation : std::uint8_t { Absolute, External, Relocatable };

// An expression's result; `section` is an index into Module::sections, or for an external the
// symbol's reference number.
struct Value {
  std::int32_t value = 0;
  bool defined = true;
  Relocation relocation = Relocation::Absolute;
  int section = 0;
};

enum class SymbolKind : std::uint8_t { Undefined, Defined, External, Predefined };

struct Symbol {
  Name name{};
  SymbolKind kind = SymbolKind::Undefined;
  bool absolute = true;
  bool isUnsigned = true;
  bool exported = false;
  bool secondary = false;
  bool definedInPass2 = false;
  std::uint16_t value = 0;
  std::uint16_t referenceNumber = 0;
  int section = 0;
  int next = -1;
  int references = -1;  // newest cross-reference entry
  std::uint8_t macroFlags = 0;  // SymbolAttribute bits set by definitions and macros
  int string = -1;              // index into SymbolTable::strings once a macro gave it a string
};

struct CrossReference {
  char marker = ' ';
  std::uint16_t line = 0;
  bool definition = false;
  int next = -1;
};

// The 61 bucket chains give the order in which symbols are written; lookups go through a larger
// open-addressed index beside them, so that a module of many thousand labels stays fast.
struct SymbolTable {
  std::vector<Symbol> symbols;
  std::array<int, kBuckets> buckets{};
  std::vector<CrossReference> references;
  std::vector<int> index;  // symbol numbers by name, -1 for a free slot; a power of two long
  std::vector<std::string> strings;  // the strings macros assigned to symbols
};

void IndexSymbol(SymbolTable& table, int symbol);
// The index made anew in one go, sized for the table: cheaper than growing it symbol by symbol.
void IndexAllSymbols(SymbolTable& table);

// ---- the scanner ----
enum class CharClass : std::uint8_t { Blank, Letter, Digit, Other, End };

enum class TokenKind : std::uint8_t {
  Separator, Number, Symbol, QualifiedSymbol, Location, Plus, Minus, DoublePlus, DoubleMinus,
  Times, Divide, Equal, NotEqual, Greater, Less, Ampersand, LeftParen, RightParen, Comma,
  BackQuote, At, Complement, Invalid
};

struct Token {
  TokenKind kind = TokenKind::Separator;
  int column = 0;
  std::int32_t number = 0;
  Name name{};
  std::array<char, 2> qualifier{};
};

// ---- the macro language ----
inline constexpr int kMacroVariables = 128;
inline constexpr std::size_t kShortText = 6;  // longer variable texts take a work packet
inline bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }
using StoredLine = std::array<char, kLineColumns>;  // one 60-byte record of "$NLIB.DAT"

enum class MacroKeyword : std::uint8_t { None, Macro, Var, Asg, If, Else, Endif, End };

// The seven flags that describe an actual operand, and the six that describe a symbol.
enum ParameterAttribute : std::uint8_t {
  kParameterGiven = 1,              // the call wrote something for it
  kParameterList = 2,               // a list in parentheses, or the operands left for the last
  kParameterAtSign = 4,             // "@" before an operand that is not indexed
  kParameterIndirectIncrement = 8,  // "*...+"
  kParameterIndirect = 16,          // "*" without the "+" at its end
  kParameterIndexed = 32,           // a name with an index in parentheses, as TAB(3)
  kParameterPort = 64,              // never set by a call; only $ASG sets it
};
enum SymbolAttribute : std::uint8_t {
  kRel = 1, kRef = 2, kDef = 4, kStr = 8, kMac = 16, kUndf = 32
};

struct Macro {
  Name name{};          // blanked when a library's MLIST withdraws it
  int firstRecord = 0;  // the record of its "$MACRO" line
  int lineCount = 0;    // stored lines, the "$MACRO" line included
  int variableCount = 0;
  int parameterCount = 0;
  bool defined = false;
  int next = -1;
};

struct MacroVariable {
  std::int16_t value = 0;
  std::uint8_t attributes = 0;  // ParameterAttribute bits
  std::string text;
};

using WorkArea = std::array<MacroVariable, kMacroVariables>;

struct MacroState {
  std::vector<Macro> macros;
  std::array<int, kBuckets> buckets{};
  int open = -1;                     // the macro being defined; -1 while a nameless one is read past
  std::vector<Name> variableNames;   // of the definition being read
  int recordCount = 0;               // the last record written in this module
  std::vector<StoredLine> records;   // what the module wrote to the store, read back by expansions
  std::FILE* store = nullptr;
  // One work area per expansion depth, kept for the next expansion at that depth; a deque, so that
  // a deeper call does not move the areas of the expansions it sits in.
  std::deque<WorkArea> workAreas;
  int depth = 0;
  long linesRead = 0;                // stored and member lines the module's calls read this pass
  // A module holds at most 65536 words; a macro that calls itself more than once per level can
  // still multiply its lines without end long before any depth bound. A field, not a constant, so
  // that a fuzzer can stop such a source sooner.
  long mostLinesRead = 2000000;
  // Each level of calls under way keeps a work area of its own; the bound is a field for the same
  // reason.
  long deepestExpansion = 1000;
  std::size_t longTextBytes = 0;     // held by the texts of the expansions under way
  std::size_t symbolStringBytes = 0; // held by the strings the symbols carry
  std::uint8_t parameterAttributes = 0, symbolAttributes = 0;  // the current attribute sets
  std::string lastReferenceText;     // what the last evaluated reference stood for
  bool keywordLine = false;          // a $IF or $ASG operand is being evaluated
  bool quietLookup = false;          // symbol lookups neither create nor cross-reference
  bool opcodesRedefined = false, macrosRedefined = false;  // notices due after this line
};

// ---- the source stack ----
struct SourceLevel {
  TextReader reader;
  bool open = false;
  bool hasNext = false;  // a line is waiting: the level is not at its end
  std::array<char, kLineColumns> next{};
  std::uint16_t lineNumber = 0;  // the listing's: it starts again with each module and wraps
  // The line of its file the level is on, for editors and debuggers: counted from the file's start,
  // and standing still while a macro call on that line is expanded.
  int fileLine = 0;
  char marker = ' ';
  std::string path;  // the host path of the file, as an editor opens it
  dev_t device = 0;  // the file this level reads, kept from its opening for the COPY checks
  ino_t inode = 0;
};

enum class ValueForm : std::uint8_t { None, Location, LocationWord, LocationByte, Value };

enum class Pass : std::uint8_t { One, Two };

// One module's state. Kept whole between the passes when the source holds only one module.
struct Module {
  Ident identifier = kNoIdentifier;
  std::array<bool, 6> options{};  // N S X D T B, in summary order
  std::vector<Section> sections;  // creation order; index 0 is the program section
  std::vector<int> sectionOrder;  // the section list order
  std::vector<Name> loads;        // newest first
  std::vector<std::string> libraries;
  SymbolTable symbols;
};

// The OPTION letters N S X D T B, in this order in the module summary.
enum Option {
  kOptionNoListing,       // N: no listing, LIST included
  kOptionSymbolRecords,   // S: the symbol table in the object module
  kOptionCrossReference,  // X: the cross-reference after the listing
  kOptionFirstDataWord,   // D: a DATA line lists its first word only
  kOptionOneTextLine,     // T: a TEXT line lists one line only
  kOptionSpareLimit,      // B: set and cleared, but consulted by no directive
};

// The statement being assembled: its text, the reader's place in it, its fields and what it
// raised. One value, so that whatever borrows the line buffer in the middle of a statement (a
// library member being stored) gives it back by one assignment.
struct Statement {
  std::array<char, kLineColumns + 2> line{};  // columns 1 to 60 at line[1..60]
  int column = 0;
  char character = ' ';
  CharClass charClass = CharClass::End;
  bool compression = true;  // a run of blanks reads as one blank
  bool comparison = false;  // in a $IF operand a ">" after a term compares
  Token token;
  Name label{};
  bool hasLabel = false;
  bool labelConsumed = false;
  bool listThisLine = true;
  bool selfListed = false;  // the statement listed its own lines
  ValueForm form = ValueForm::None;  // what its listing line shows in the value columns
  Value value;
  std::array<std::uint8_t, kMaxLineDiagnostics> diagnostics{};
  int diagnosticCount = 0;
  std::array<std::uint8_t, kMaxLineDiagnostics> diagnosticColumns{};  // where each stands, for editors
};

// What the statement's diagnostics gain while the guard lives is dropped when it ends: for a scan
// made for its tokens alone, whose findings are not the statement's to report. Keep() lets them
// stand after all.
class DroppedDiagnostics {
 public:
  explicit DroppedDiagnostics(Statement& statement)
      : statement_(statement), kept_(statement.diagnosticCount) {}
  ~DroppedDiagnostics() {
    if (dropping_) statement_.diagnosticCount = kept_;
  }
  DroppedDiagnostics(const DroppedDiagnostics&) = delete;
  DroppedDiagnostics& operator=(const DroppedDiagnostics&) = delete;
  void Keep() { dropping_ = false; }

 private:
  Statement& statement_;
  int kept_;
  bool dropping_ = true;
};

// The object file and the record being filled.
struct ObjectWriter {
  OutputFile file;
  bool enabled = true;
  std::array<char, 81> record{};
  int recordColumn = 1;
  std::uint16_t checksum = 0;
  std::uint16_t sequence = 0;
  bool bytePending = false;
  std::uint8_t pendingByte = 0;
  bool loadAddressDue = false;
  std::uint16_t nextReference = 0;
};

// The listing file, its pages and the module's diagnostic counts that its summary line shows.
struct Listing {
  OutputFile file;
  bool enabled = true;
  bool toNullDevice = false;  // nothing to format when the listing is the null device
  std::uint16_t page = 0;
  int pageLines = 100;
  std::array<char, 50> subtitle{};
  int errors = 0, warnings = 0;
  std::uint16_t lastErrorLine = 0;
  char lastErrorMarker = ' ';
};

struct EditorRun;  // editor_run.h

struct Assembler {
  Console console;
  // Where diagnostics also go in the compiler form "FILE:LINE: error: TEXT" for editors; none when
  // null.
  std::FILE* editorDiagnostics = nullptr;
  Pass pass = Pass::One;
  bool firstModule = true;
  bool fatal = false;
  bool anyErrors = false;
  std::string sourceName, listingName, objectName;
  std::vector<std::string> filesRead;  // host paths of the source, COPY files and library files read
  // Library member files found missing in this pass, by name: a name called again, in any module,
  // is not looked for again until the next pass.
  std::unordered_set<std::string> missingMembers;
  OpcodeTable opcodes;
  Module module;

  // work files
  WorkFileLock tempLock, macroStoreLock;
  std::FILE* temp = nullptr;

  // source stack: levels[0] is the main file
  std::array<SourceLevel, kSourceLevels> levels;
  int level = 0;
  char nextMarker = 'A';
  bool copyPending = false;  // a COPY opened levels[level + 1]; it becomes current after the line

  // location state
  std::uint16_t location = 0;
  bool absoluteMode = false;
  std::uint16_t absoluteHighWater = 0;
  int currentSection = 0;
  bool definitionOpen = false;  // between "$MACRO" and "$END"
  bool endSeen = false;         // END ended the module
  MacroState macros;

  Statement statement;  // the line being assembled
  ObjectWriter object;
  Listing listing;
  // The module's time stamp, in its object header and on every listing page.
  std::array<char, 8> time{}, date{};

  DebugRecords debug;  // --debug-info
  EditorRun* editor = nullptr;  // an editor's run of its buffer; null for quarnmac's own runs
};

inline const Section& SectionOf(const Assembler& as, int index) { return as.module.sections[index]; }
// Pass 1 only sizes and values; diagnostics, records and listing lines belong to pass 2.
inline bool IsPass2(const Assembler& as) { return as.pass == Pass::Two; }

// ---- assemble: the driver ----
int RunAssembler(Assembler& as, std::string_view commandTail);
// A work file that could not be written or read (errno says why) ends the run: what pass 2 reads
// back would no longer be what pass 1 wrote.
void FailWorkFile(Assembler& as, std::string_view name);
void ProcessStatement(Assembler& as);

// ---- file_names: the file-name dialogue ----
// False, with the reason on the console, when the command tail holds a name that cannot be used.
bool RunFileDialogue(Assembler& as, std::string_view commandTail);
// False, with a message, when a file the run writes or deletes is the source or the other output.
bool FilesAreDistinct(Assembler& as);

// ---- source_stack: the source levels, the work-packet limit ----
bool ReadSourceLine(Assembler& as);  // the next line of the current level into the line buffer
void LeaveEndedCopies(Assembler& as);
bool SourceAtEnd(const Assembler& as);
// Every pass reads the source, its COPY files and the library members again, and a FIFO (or a
// socket) gives its lines only once: the next open would wait for ever for a writer. Such a file
// is refused before it is opened.
bool GivesItsLinesOnce(std::string_view name);
bool OpenSourceLevel(Assembler& as, int level, std::string_view name);
void CloseSourceLevel(Assembler& as, int level);
// The level's file is open below it, or is the listing or object this run replaces.
bool IsAlreadyOpen(const Assembler& as, int level);
void EnterPendingCopy(Assembler& as);
bool RequestWorkPacket(Assembler& as, std::size_t length);
// The halt of a packet that cannot be had: the message, and the run stops. Always false.
bool RefusePacket(Assembler& as, std::size_t length);

// ---- scanner: characters, tokens, fields ----
void StartLine(Assembler& as);
void NextCharacter(Assembler& as);
void NextToken(Assembler& as);
void ScanFields(Assembler& as);
bool IsSeparatorOrComma(const Assembler& as);
void SkipToComma(Assembler& as);
bool ExpectOperand(Assembler& as);
bool CanStartExpression(TokenKind kind);
// Follows quoted text and parentheses through a line, one character at a time. Step is true for
// a character outside quotes that is none of the quote, "(" and ")".
struct NestingScan {
  bool quoted = false;
  int depth = 0;
  bool Step(char c) {
    if (quoted) {
      quoted = c != '\'';
    } else if (c == '\'') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else {
      return true;
    }
    return false;
  }
};
// Quoted text, the current character being the opening quote; blanks are kept as they stand.
// ReadQuotedText takes two quotes for one and records `unclosed` at the end of the statement; it
// returns the length of the text and puts its first `capacity` characters at `text`.
int ReadQuotedText(Assembler& as, Diagnostic unclosed, char* text, int capacity);
// For the operands in which a quote cannot be doubled: the text ends at the next quote.
void ReadUpToQuote(Assembler& as, std::string& text);

// ---- expressions ----
Value EvaluateExpression(Assembler& as);
void RecordDiagnostic(Assembler& as, Diagnostic code);  // about the current token
void RecordDiagnosticAt(Assembler& as, Diagnostic code, int column);

// ---- symbols ----
int FindSymbol(const SymbolTable& table, const Name& name);
int InsertSymbol(SymbolTable& table, const Symbol& symbol);
int FindOrInsertSymbol(SymbolTable& table, const Name& name);  // a new one is undefined
int LookUpSymbol(Assembler& as, const Name& name, bool asDefinition);
void DefineLabel(Assembler& as);
void DeclareSymbol(Assembler& as, Directive directive, const Name& name);
void ResetSymbols(SymbolTable& table);  // keeps only the predefined symbols
void InsertPredefinedSymbols(SymbolTable& table);

// ---- module_summary: pass 1's module frame, the summaries between the passes ----
void ResetModule(Assembler& as);
void ResetLocationState(Assembler& as);  // program section at 0, object output on, no COPY yet
void EndModulePass1(Assembler& as);
void WriteModuleSummary(Assembler& as);
bool ReadModuleSummary(Assembler& as);

// ---- pass2: pass 2's module frame ----
void StartModulePass2(Assembler& as);
void EndModulePass2(Assembler& as);

// ---- encode: instructions ----
void AssembleInstruction(Assembler& as, const OpcodeEntry& entry);

// ---- directives ----
void ProcessDirective(Assembler& as, Directive directive);
std::string_view DirectiveName(Directive directive);
int SelectSection(Assembler& as, SectionKind kind, const Name& name);
void UpdateHighWater(Assembler& as);

// ---- macro_define: the macro table, the store and the compiled definition lines ----
bool OpenMacroStore(Assembler& as);
void CloseMacroStore(Assembler& as);
void StartModuleMacros(Assembler& as);  // both passes: empty table, store from record 1
bool FlushMacroStore(Assembler& as);
MacroKeyword KeywordOf(const Token& opcode);
int FindMacro(const Assembler& as, const Name& name);  // -1: none
void OpenDefinition(Assembler& as);
void StoreDefinitionLine(Assembler& as, int macro);
void CloseDefinition(Assembler& as);
void RemoveMacro(Assembler& as, int macro);
int QualifierCode(const std::array<char, 2>& qualifier);  // 0: not a qualifier

// ---- macro_expand and macro_terms: calls, references, $ASG and $IF ----
void ExpandMacro(Assembler& as, int macro);
// False, with the run halted, once the module has read more stored and member lines than a pass
// may: a member that never reaches its $END would otherwise be stored again at every call.
bool CountLineRead(Assembler& as);
Value VariableTerm(Assembler& as, bool& followingRead);  // the evaluator's back-quote term
// Writes the line with its references replaced into the line buffer; false, with the diagnostic,
// when a reference is malformed. `forListing` leaves the attribute sets and the symbols alone.
bool SubstituteLine(Assembler& as, const StoredLine& stored, const WorkArea& area, bool forListing);
bool SetVariableText(Assembler& as, MacroVariable& variable, std::string_view text);
void ReaderAt(Assembler& as, int column);  // the character reader on that column of the line
void Assign(Assembler& as, WorkArea& area);
bool EvaluateCondition(Assembler& as);
std::uint8_t SymbolAttributes(const Assembler& as, const Symbol& symbol);

// ---- macro_library: MLIB prefixes, MLIST, members ----
void DeclareLibrary(Assembler& as, std::string_view prefix);
int LookUpLibraryMacro(Assembler& as, const Name& name);  // -1: none
void WriteRedefinitionNotices(Assembler& as);

// ---- assemble: one statement of the source or of an expansion ----
void DispatchStatement(Assembler& as);  // after the field scan: label, macro, opcode, library
void FinishLine(Assembler& as);         // pass 2: the listing line, notices and diagnostics
void StartStatement(Assembler& as);

// ---- object_writer ----
void WriteObjectHeader(Assembler& as);
// An item: its tag, then its words as four hexadecimal digits each; a named item has the name after
// its first word, and a common number after the name where the tag needs one.
void WriteItem(Assembler& as, char tag, std::initializer_list<std::uint16_t> words);
void WriteNamedItem(Assembler& as, char tag, std::uint16_t word, const Name& name,
                    std::initializer_list<std::uint16_t> after = {});
void WriteDataWord(Assembler& as, const Value& value);
void WriteFieldWord(Assembler& as, std::uint16_t word, const Value& field, std::uint16_t mask);
void WriteByte(Assembler& as, std::uint8_t byte);
void FlushByte(Assembler& as);
void WriteLoadAddressIfDue(Assembler& as);
void MakeLoadAddressDue(Assembler& as);
void WriteEndOfModule(Assembler& as);
void CloseRecord(Assembler& as);

// ---- listing ----
void ListLine(Assembler& as, bool withSource, ValueForm form, std::uint16_t location,
              const Value& value);
void ListDiagnostics(Assembler& as);
void ListLineIfWanted(Assembler& as, ValueForm form, std::uint16_t location, const Value& value);
void NewPage(Assembler& as);
void WriteListingLine(Assembler& as, std::string_view text);  // counts toward the page
void WriteSummaryLine(Assembler& as);
void WriteUndefinedSymbols(Assembler& as);
void WriteCrossReference(Assembler& as);
char RelocationMark(const Assembler& as, const Value& value);

}  // namespace quarn
