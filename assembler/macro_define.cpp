// Macro definitions: the module's macro table, the store of compiled lines in "$NLIB.DAT", and the
// compiler that turns each definition line into its stored form: variable references become two-
// or four-byte codes and macro-time statements get a keyword tag in front. The store is written as
// the file the work-file contract names, but read back from the module's mirror in memory, so that
// an expansion costs no system call per line.
#include <unistd.h>

#include <cstring>

#include "assembler/assembler.h"

namespace quarn {
namespace {

constexpr char kKeywordMark = '^';
constexpr char kPlainReference = '`';
constexpr char kColonReference = '~';
constexpr int kCodeBase = 0x80;
constexpr int kMostTokens = kLineColumns + 1;

char Code(int value) { return static_cast<char>(kCodeBase + value); }

// ---- the macro table ----

int AppendMacro(MacroState& macros, const Name& name) {
  Macro entry;
  entry.name = name;
  macros.macros.push_back(entry);
  int index = static_cast<int>(macros.macros.size()) - 1;
  int* link = &macros.buckets[NameHash(name)];
  while (*link >= 0) link = &macros.macros[*link].next;
  *link = index;
  return index;
}

// ---- the store ----

void WriteRecord(Assembler& as, const StoredLine& record) {
  MacroState& macros = as.macros;
  ++macros.recordCount;
  macros.records.push_back(record);
  if (macros.store != nullptr && std::fwrite(record.data(), 1, record.size(), macros.store) != record.size())
    FailWorkFile(as, "$NLIB.DAT");
}

// ---- the length rule of keyword lines ----

// Runs of blanks and tabs outside quotes in columns 1 to 55: the operand field of a $VAR, $IF or
// $ASG line must end before column 55, or its end could not be told from a cut.
int BlankRuns(const Assembler& as) {
  int runs = 0;
  bool quoted = false, inRun = false;
  for (int column = 1; column <= 55; ++column) {
    char c = as.statement.line[column];
    bool blank = !quoted && IsBlankOrTab(c);
    if (blank && !inRun) ++runs;
    inRun = blank;
    if (c == '\'') quoted = !quoted;
  }
  return runs;
}

bool Column55IsBlank(const Assembler& as) {
  bool quoted = false;
  for (int column = 1; column < 55; ++column)
    if (as.statement.line[column] == '\'') quoted = !quoted;
  return !quoted && IsBlankOrTab(as.statement.line[55]);
}

// True when the line may be stored.
bool CheckKeywordLength(Assembler& as, MacroKeyword keyword) {
  for (int column = 56; column <= kLineColumns; ++column) as.statement.line[column] = ' ';
  int needed = keyword == MacroKeyword::Asg ? 5 : 3;
  int runs = BlankRuns(as);
  switch (keyword) {
    case MacroKeyword::Var:
    case MacroKeyword::If:
    case MacroKeyword::Asg:
      if (runs >= needed) return true;
      RecordDiagnostic(as, Column55IsBlank(as) ? kSyntaxError : kMacroLineTooLong);
      return false;
    case MacroKeyword::Macro:
      if (runs < 3 && !IsBlankOrTab(as.statement.line[55])) RecordDiagnostic(as, kMacroLineTooLong);
      return true;
    default:
      return true;
  }
}

// ---- variable names ----

int VariableIndex(const MacroState& macros, const Name& name) {
  for (int i = 0; i < static_cast<int>(macros.variableNames.size()); ++i)
    if (SameName(macros.variableNames[i], name)) return i;
  return -1;
}

// The names of a "$MACRO" or $VAR line, up to the first blank after the keyword.
void DeclareVariables(Assembler& as, Macro& macro, bool parameters) {
  MacroState& macros = as.macros;
  const Token& token = as.statement.token;
  std::array<std::uint8_t, kMaxLineDiagnostics> found{};
  int foundCount = 0;
  {
    // What the token reader has to say about the names is not the definition's concern.
    DroppedDiagnostics nameScan(as.statement);
    NextToken(as);  // the separator after the keyword
    if (token.kind == TokenKind::Separator) NextToken(as);
    auto note = [&](Diagnostic code) {
      if (foundCount < kMaxLineDiagnostics) found[foundCount++] = code;
    };
    while (token.kind != TokenKind::Separator) {
      if (token.kind == TokenKind::Symbol) {
        if (VariableIndex(macros, token.name) >= 0) {
          note(kVariableAlreadyDefined);
        } else if (macros.variableNames.size() >= kMacroVariables) {
          note(kTooManyMacroVariables);
        } else {
          macros.variableNames.push_back(token.name);
          macro.variableCount = static_cast<int>(macros.variableNames.size());
          if (parameters) ++macro.parameterCount;
        }
      }
      NextToken(as);
    }
  }
  for (int i = 0; i < foundCount; ++i) RecordDiagnostic(as, static_cast<Diagnostic>(found[i]));
}

// ---- encoding a line ----

struct LineToken {
  TokenKind kind;
  int from, to;  // the columns the token and the blanks after it cover: [from, to)
  int start;     // its first character
  Name name;
  std::array<char, 2> qualifier;
};

bool IsColon(const Assembler& as, const LineToken& token) {
  return token.kind == TokenKind::Invalid && as.statement.line[token.start] == ':';
}

// The end of a token's own characters, before any blanks its range holds.
int CharactersEnd(const Assembler& as, const LineToken& token) {
  int end = token.start;
  while (end < token.to && !IsBlankOrTab(as.statement.line[end])) ++end;
  return end;
}

int QualifierLength(const Assembler& as, const LineToken& token) {
  int dot = token.start;
  while (as.statement.line[dot] != '.') ++dot;
  int end = CharactersEnd(as, token);
  return end - dot - 1;
}

struct Encoder {
  StoredLine out;
  int length = 0;
  bool tooLong = false;

  void Put(char c) {
    if (length < kLineColumns) {
      out[static_cast<std::size_t>(length++)] = c;
    } else if (!IsBlankOrTab(c)) {
      tooLong = true;
    }
  }
  void Copy(const Assembler& as, int from, int to) {
    for (int column = from; column < to && column <= kLineColumns; ++column)
      Put(as.statement.line[column]);
  }
};

// Reads the whole line as tokens, then writes it out with the variable references encoded. The
// colon form is only known once the token after the name has been seen, hence the two steps.
bool EncodeLine(Assembler& as, bool everyName, StoredLine& stored) {
  const MacroState& macros = as.macros;
  const Statement& statement = as.statement;
  std::array<LineToken, kMostTokens> tokens;
  int count = 0;
  {
    // The tokens only locate the references; the line is checked when it is expanded.
    DroppedDiagnostics tokenScan(as.statement);
    StartLine(as);
    int from = 1;
    while (count < kMostTokens && statement.charClass != CharClass::End) {
      NextToken(as);
      const Token& token = statement.token;
      tokens[count] = {token.kind, from, statement.column, token.column, token.name,
                       token.qualifier};
      from = statement.column;
      ++count;
    }
  }

  Encoder encoder;
  encoder.out.fill(' ');
  int skipFirstOf = -1;  // the closing colon of a colon reference
  for (int i = 0; i < count; ++i) {
    const LineToken& token = tokens[i];
    bool qualified = token.kind == TokenKind::QualifiedSymbol;
    int variable = (token.kind == TokenKind::Symbol || qualified)
                       ? VariableIndex(macros, token.name) : -1;
    bool colon = variable >= 0 && i > 0 && i - 1 != skipFirstOf && i + 1 < count &&
                 IsColon(as, tokens[i - 1]) &&
                 tokens[i - 1].to == token.start && IsColon(as, tokens[i + 1]) &&
                 tokens[i + 1].start == token.to;
    if (variable < 0 || !(everyName || colon || qualified)) {
      if (i != skipFirstOf && i + 1 < count && IsColon(as, token) &&
          token.to == tokens[i + 1].start) {
        // An opening colon is written only once it is known not to open a reference; the colon
        // that closed one cannot open the next.
        const LineToken& next = tokens[i + 1];
        bool opens = (next.kind == TokenKind::Symbol || next.kind == TokenKind::QualifiedSymbol) &&
                     VariableIndex(macros, next.name) >= 0 && i + 2 < count &&
                     IsColon(as, tokens[i + 2]) && tokens[i + 2].start == next.to;
        if (opens) continue;
      }
      encoder.Copy(as, i == skipFirstOf ? token.from + 1 : token.from, token.to);
      continue;
    }
    encoder.Put(colon ? kColonReference : kPlainReference);
    encoder.Put(Code(variable));
    if (qualified) {
      int code = QualifierCode(token.qualifier);
      if (code == 0) {
        RecordDiagnostic(as, kInvalidMacroQualifier);
        code = 1;
      }
      // The stored code comes from the first two letters; more would be silently lost.
      if (QualifierLength(as, token) > 2) RecordDiagnostic(as, kLongQualifier);
      encoder.Put('.');
      encoder.Put(Code(code));
    }
    if (colon) {
      skipFirstOf = i + 1;
    } else {
      encoder.Copy(as, CharactersEnd(as, token), token.to);
    }
  }
  if (encoder.tooLong) {
    RecordDiagnostic(as, kMacroLineTooLong);
    return false;
  }
  stored = encoder.out;
  return true;
}

void PutKeyword(StoredLine& stored, MacroKeyword keyword, const char* text) {
  stored[0] = kKeywordMark;
  stored[1] = Code(static_cast<int>(keyword));
  std::memcpy(stored.data() + 2, text, kLineColumns - 2);
}

}  // namespace

int QualifierCode(const std::array<char, 2>& qualifier) {
  static constexpr char kQualifiers[8][2] = {{'S', ' '}, {'V', ' '}, {'L', ' '}, {'A', ' '},
                                             {'S', 'S'}, {'S', 'V'}, {'S', 'A'}, {'S', 'L'}};
  for (int i = 0; i < 8; ++i)
    if (qualifier[0] == kQualifiers[i][0] && qualifier[1] == kQualifiers[i][1]) return i + 1;
  return 0;
}

MacroKeyword KeywordOf(const Token& opcode) {
  if (opcode.kind != TokenKind::Symbol || opcode.name[0] != '$') return MacroKeyword::None;
  static const Name kNames[] = {MakeName("$MACRO"), MakeName("$VAR"),   MakeName("$ASG"),
                                MakeName("$IF"),    MakeName("$ELSE"),  MakeName("$ENDIF"),
                                MakeName("$END")};
  for (int i = 0; i < 7; ++i)
    if (SameName(opcode.name, kNames[i])) return static_cast<MacroKeyword>(i + 1);
  return MacroKeyword::None;
}

bool OpenMacroStore(Assembler& as) {
  as.macros.store = OpenLockedWorkFile(as.macroStoreLock);
  if (as.macros.store == nullptr) return false;
  // Definitions are written a record at a time; the buffer turns them into a few large writes.
  std::setvbuf(as.macros.store, nullptr, _IOFBF, 1 << 16);
  return true;
}

void CloseMacroStore(Assembler& as) {
  if (as.macros.store != nullptr) std::fclose(as.macros.store);
  as.macros.store = nullptr;
}

bool FlushMacroStore(Assembler& as) {
  std::FILE* store = as.macros.store;
  if (store == nullptr || std::fflush(store) == 0) return true;
  FailWorkFile(as, "$NLIB.DAT");
  return false;
}

void StartModuleMacros(Assembler& as) {
  MacroState& macros = as.macros;
  macros.macros.clear();
  macros.buckets.fill(-1);
  macros.open = -1;
  macros.variableNames.clear();
  macros.recordCount = 0;
  macros.records.clear();
  macros.depth = 0;
  macros.linesRead = 0;
  macros.parameterAttributes = macros.symbolAttributes = 0;
  macros.opcodesRedefined = macros.macrosRedefined = false;
  macros.symbolStringBytes = 0;
  as.module.libraries.clear();
  if (IsPass2(as)) {
    // A module kept whole from pass 1 replays its macros from the same start: only what a
    // symbol was created as outlives the pass.
    SymbolTable& table = as.module.symbols;
    for (Symbol& symbol : table.symbols) {
      symbol.macroFlags &= kMac;
      symbol.string = -1;
    }
    table.strings.clear();
  }
  if (macros.store == nullptr) return;
  // Pass 1 makes the store anew for each module; pass 2 writes the same records over it again.
  if (std::fflush(macros.store) != 0 || (!IsPass2(as) && ftruncate(fileno(macros.store), 0) != 0))
    FailWorkFile(as, "$NLIB.DAT");
  std::rewind(macros.store);
}

int FindMacro(const Assembler& as, const Name& name) {
  const MacroState& macros = as.macros;
  for (int i = macros.buckets[NameHash(name)]; i >= 0; i = macros.macros[i].next)
    if (SameName(macros.macros[i].name, name)) return i;
  return -1;
}

void OpenDefinition(Assembler& as) {
  Statement& statement = as.statement;
  MacroState& macros = as.macros;
  as.definitionOpen = true;
  macros.variableNames.clear();
  if (!statement.hasLabel) {
    macros.open = -1;
    return;
  }
  int index = FindMacro(as, statement.label);
  if (index < 0) index = AppendMacro(macros, statement.label);
  Macro& macro = macros.macros[index];
  macro.firstRecord = macros.recordCount + 1;
  macro.lineCount = macro.variableCount = macro.parameterCount = 0;
  macro.defined = true;
  macros.open = index;
  StoreDefinitionLine(as, index);
}

void StoreDefinitionLine(Assembler& as, int macro) {
  Statement& statement = as.statement;
  MacroState& macros = as.macros;
  if (macros.open < 0) {
    RecordDiagnostic(as, kStoreWithoutOpenMacro);
    return;
  }
  if (macro < 0 || !macros.macros[macro].defined) {
    RecordDiagnostic(as, kStoreIntoUndefinedMacro);
    return;
  }
  if (macro != macros.open) {
    RecordDiagnostic(as, kStoreIntoOtherMacro);
    return;
  }
  Macro& entry = macros.macros[macro];
  // The line is scanned afresh: the caller's scan may have come from another line.
  {
    DroppedDiagnostics rescan(as.statement);
    StartLine(as);
    ScanFields(as);
  }
  MacroKeyword keyword = KeywordOf(statement.token);

  // The length rule blanks columns 56 to 60 for the stored form only; the listing shows the line
  // as written.
  std::array<char, kLineColumns + 2> written = statement.line;
  StoredLine stored;
  bool store = true;
  if (keyword != MacroKeyword::None) store = CheckKeywordLength(as, keyword);
  if (store) {
    switch (keyword) {
      case MacroKeyword::Macro:
      case MacroKeyword::Var:
        DeclareVariables(as, entry, keyword == MacroKeyword::Macro);
        PutKeyword(stored, keyword, statement.line.data() + 1);
        break;
      case MacroKeyword::Else:
      case MacroKeyword::Endif:
      case MacroKeyword::End:
        PutKeyword(stored, keyword, statement.line.data() + 1);
        break;
      case MacroKeyword::None:
        store = EncodeLine(as, false, stored);
        break;
      case MacroKeyword::Asg:
      case MacroKeyword::If: {
        StoredLine encoded;
        store = EncodeLine(as, true, encoded);
        PutKeyword(stored, keyword, encoded.data());
        break;
      }
    }
  }
  statement.line = written;
  if (!store) return;
  WriteRecord(as, stored);
  ++entry.lineCount;
}

void CloseDefinition(Assembler& as) {
  as.definitionOpen = false;
  as.macros.open = -1;
  as.macros.variableNames.clear();
}

void RemoveMacro(Assembler& as, int macro) {
  MacroState& macros = as.macros;
  int* link = &macros.buckets[NameHash(macros.macros[macro].name)];
  while (*link >= 0 && *link != macro) link = &macros.macros[*link].next;
  if (*link == macro) *link = macros.macros[macro].next;
  macros.macros[macro].defined = false;
  macros.macros[macro].next = -1;
}

}  // namespace quarn
