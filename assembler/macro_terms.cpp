// What a variable reference stands for: the text it puts into an assembled line, the value it gives
// as an expression term, the symbol a variable's text names with that symbol's attributes and
// string, and the two macro-time statements built on them, $ASG and the condition of $IF.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "assembler/assembler.h"

namespace quarn {
namespace {

constexpr int kCodeBase = 0x80;
// Texts and symbol strings together; a macro that keeps growing them stops here rather than
// taking the machine's memory.
constexpr std::size_t kTextBudget = std::size_t{64} << 20;

enum Qualifier : int { kNone = 0, kS, kV, kL, kA, kSS, kSV, kSA, kSL };

struct Reference {
  int variable = 0;
  int qualifier = kNone;  // kNone: none was written
  int length = 2;         // bytes it takes in the stored line
};

// `at` is the position of the reference's mark in `text`, `limit` the end of the text.
bool DecodeReference(const char* text, int at, int limit, Reference& reference) {
  if (at + 1 >= limit) return false;
  auto index = static_cast<unsigned char>(text[at + 1]);
  if (index < kCodeBase) return false;
  reference.variable = index - kCodeBase;
  reference.qualifier = kNone;
  reference.length = 2;
  if (at + 3 < limit && text[at + 2] == '.' &&
      static_cast<unsigned char>(text[at + 3]) >= kCodeBase) {
    int code = static_cast<unsigned char>(text[at + 3]) - kCodeBase;
    if (code < kS || code > kSL) return false;
    reference.qualifier = code;
    reference.length = 4;
  }
  return true;
}

bool IsSymbolQualifier(int qualifier) { return qualifier >= kSS; }

bool IsNameText(std::string_view text) {
  if (text.empty() || text.size() > kShortText) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool letter = (c >= 'A' && c <= 'Z') || c == '$' || c == ';';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return text != "$";
}

// The symbol a variable's text names, or -1. `create` enters a missing name, as a reference does;
// an assignment leaves a missing name alone.
int NamedSymbol(Assembler& as, const MacroVariable& variable, bool create) {
  if (variable.text.size() > kShortText || (create && !IsNameText(variable.text))) {
    RecordDiagnostic(as, kUndefinedSymbol);
    return -1;
  }
  if (!IsNameText(variable.text)) return -1;
  Name name = MakeName(variable.text);
  SymbolTable& table = as.module.symbols;
  int index = FindSymbol(table, name);
  if (index >= 0 || !create) return index;
  Symbol symbol;
  symbol.name = name;
  if (FindMacro(as, name) >= 0) {
    symbol.kind = SymbolKind::Defined;
    symbol.macroFlags = kMac;
  } else {
    symbol.kind = SymbolKind::Undefined;
  }
  return InsertSymbol(table, symbol);
}

std::int32_t SymbolValue(const Symbol& symbol) {
  if (symbol.kind != SymbolKind::Defined && symbol.kind != SymbolKind::Predefined) return 0;
  return symbol.isUnsigned ? symbol.value : static_cast<std::int16_t>(symbol.value);
}

std::string_view SymbolString(const Assembler& as, int symbol) {
  if (symbol < 0) return {};
  int string = as.module.symbols.symbols[static_cast<std::size_t>(symbol)].string;
  return string < 0 ? std::string_view() : as.module.symbols.strings[static_cast<std::size_t>(string)];
}

// Written from the right end of the scratch buffer; no leading zeros, "-" when negative.
std::string_view Decimal(long value, char (&scratch)[16]) {
  unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value)
                                      : static_cast<unsigned long>(value);
  char* end = scratch + sizeof scratch;
  char* digit = end;
  do {
    *--digit = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--digit = '-';
  return {digit, static_cast<std::size_t>(end - digit)};
}

// The position of the next reference mark at or after `at`, or the end of the line.
int NextMark(const StoredLine& stored, int at) {
  const char* from = stored.data() + at;
  auto rest = static_cast<std::size_t>(kLineColumns - at);
  const void* plain = std::memchr(from, '`', rest);
  const void* colon = std::memchr(from, '~', rest);
  const char* first = stored.data() + kLineColumns;
  if (plain != nullptr) first = static_cast<const char*>(plain);
  if (colon != nullptr && static_cast<const char*>(colon) < first) first = static_cast<const char*>(colon);
  return static_cast<int>(first - stored.data());
}

// Two characters as a term: the first is the low byte.
std::int32_t TwoCharacters(std::string_view text) {
  std::int32_t value = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
  if (text.size() > 1) value += 256 * static_cast<unsigned char>(text[1]);
  return value;
}

int ResolveSymbol(Assembler& as, const Reference& reference, const MacroVariable& variable,
                  bool forListing) {
  if (!IsSymbolQualifier(reference.qualifier)) return -1;
  return NamedSymbol(as, variable, !forListing);
}

// The text a reference puts into a line: the whole of it for the colon form, two columns for the
// plain form, which stands in two columns of the stored line.
std::string_view ReferenceText(Assembler& as, const Reference& reference,
                               const MacroVariable& variable, int symbol, bool colon,
                               bool forListing, char (&scratch)[16]) {
  MacroState& macros = as.macros;
  std::string_view text = variable.text;
  switch (reference.qualifier) {
    case kNone:
    case kS:
      if (!forListing) macros.parameterAttributes = variable.attributes;
      return colon ? text : text.substr(0, 2);
    case kV:
      return colon ? Decimal(variable.value, scratch) : "  ";
    case kL:
      return colon ? Decimal(static_cast<long>(text.size()), scratch) : "  ";
    case kA:
      if (!forListing) macros.parameterAttributes = variable.attributes;
      return {};
    case kSS:
      return colon ? SymbolString(as, symbol) : SymbolString(as, symbol).substr(0, 2);
    case kSV:
      if (!colon) return "  ";
      return Decimal(symbol < 0 ? 0 : SymbolValue(as.module.symbols.symbols[static_cast<std::size_t>(symbol)]), scratch);
    case kSL:
      return colon ? Decimal(static_cast<long>(SymbolString(as, symbol).size()), scratch) : "  ";
    case kSA:
      if (!forListing && symbol >= 0)
        macros.symbolAttributes = SymbolAttributes(as, as.module.symbols.symbols[static_cast<std::size_t>(symbol)]);
      return {};
    default:
      return {};
  }
}

// ---- attribute tests ----

struct AttributeName {
  const char* name;
  std::uint8_t bit;
};

constexpr AttributeName kParameterAttributeNames[] = {
    {"$PCALL", kParameterGiven},    {"$POPL", kParameterList},
    {"$PSYM", kParameterAtSign},    {"$PATO", kParameterIndirectIncrement},
    {"$PIND", kParameterIndirect},  {"$PNDX", kParameterIndexed},
    {"$PORT", kParameterPort}};
constexpr AttributeName kSymbolAttributeNames[] = {{"$REL", kRel}, {"$REF", kRef}, {"$DEF", kDef},
                                                   {"$STR", kStr}, {"$MAC", kMac}, {"$UNDF", kUndf}};

template <std::size_t N>
int AttributeBit(const Token& token, const AttributeName (&names)[N]) {
  if (token.kind != TokenKind::Symbol) return -1;
  for (const AttributeName& name : names)
    if (SameName(token.name, MakeName(name.name))) return name.bit;
  return -1;
}

// After an A or SA reference: "&" names give 1 when every named attribute is held, "++" names
// make the current set; anything else is a syntax error. Reads the token after the names.
template <std::size_t N>
std::int32_t AttributeTest(Assembler& as, std::uint8_t held, const AttributeName (&names)[N],
                           std::uint8_t& currentSet) {
  NextToken(as);
  TokenKind joiner = as.statement.token.kind;
  if (joiner != TokenKind::Ampersand && joiner != TokenKind::DoublePlus) {
    RecordDiagnostic(as, kSyntaxError);
    return 0;
  }
  if (joiner == TokenKind::DoublePlus) currentSet = 0;
  bool all = true, bad = false;
  while (as.statement.token.kind == joiner) {
    NextToken(as);
    int bit = AttributeBit(as.statement.token, names);
    if (bit < 0) {
      bad = true;
      if (IsSeparatorOrComma(as)) break;
    } else if (joiner == TokenKind::DoublePlus) {
      currentSet = static_cast<std::uint8_t>(currentSet | bit);
    } else if ((held & bit) == 0) {
      all = false;
    }
    NextToken(as);
  }
  if (bad) {
    RecordDiagnostic(as, kSyntaxError);
    return 0;
  }
  return joiner == TokenKind::DoublePlus || all ? 1 : 0;
}

// ---- conditions ----

bool StartsCondition(TokenKind kind) {
  switch (kind) {
    case TokenKind::Number: case TokenKind::Symbol: case TokenKind::Plus: case TokenKind::Minus:
    case TokenKind::DoubleMinus: case TokenKind::LeftParen: case TokenKind::BackQuote:
    case TokenKind::Location: case TokenKind::Complement:
      return true;
    default:
      return false;
  }
}

bool IsRelation(TokenKind kind) {
  return kind == TokenKind::Equal || kind == TokenKind::NotEqual || kind == TokenKind::Greater ||
         kind == TokenKind::Less;
}

// With the reader just past a "(": whether it opens a parenthesised condition or the start of an
// expression. What follows its ")" decides: an operator or a relation continues an expression.
bool OpensCondition(const Assembler& as) {
  const Statement& statement = as.statement;
  NestingScan scan;
  scan.depth = 1;
  int column = statement.column;
  for (; column <= kLineColumns && scan.depth > 0; ++column) scan.Step(statement.line[column]);
  if (scan.depth > 0) return true;
  char after = column <= kLineColumns ? statement.line[column] : ' ';
  switch (after) {
    case '=': case '#': case '>': case '<': case '*': case '/': case '-':
      return false;
    case '+':
      return column < kLineColumns && statement.line[column + 1] == '+';
    default:
      return true;
  }
}

// condition := ["--"] term { ("&" | "++") term }, strictly from left to right: one operator
// stands before a term, so after a joiner a "--" is one too many. A bare expression or attribute
// test must stand alone: joined to anything its truth would be lost.
bool ParseCondition(Assembler& as, bool& faulty) {
  const Token& token = as.statement.token;
  bool result = false, bare = false, negated = false;
  TokenKind joiner = TokenKind::Separator;
  int terms = 0;
  for (;;) {
    bool negate = false;
    if (terms == 0 && token.kind == TokenKind::DoubleMinus) {
      negate = negated = true;
      NextToken(as);
    }
    while (token.kind == TokenKind::DoubleMinus || token.kind == TokenKind::Ampersand ||
           token.kind == TokenKind::DoublePlus) {
      faulty = true;
      NextToken(as);
    }
    bool value;
    if (token.kind == TokenKind::LeftParen && OpensCondition(as)) {
      NextToken(as);
      value = ParseCondition(as, faulty);
      if (token.kind == TokenKind::RightParen) {
        NextToken(as);
      } else {
        RecordDiagnostic(as, kCloseParenthesisMissing);
      }
    } else {
      Value left = EvaluateExpression(as);
      if (IsRelation(token.kind)) {
        TokenKind relation = token.kind;
        NextToken(as);
        Value right = EvaluateExpression(as);
        switch (relation) {
          case TokenKind::Equal: value = left.value == right.value; break;
          case TokenKind::NotEqual: value = left.value != right.value; break;
          case TokenKind::Greater: value = left.value > right.value; break;
          default: value = left.value < right.value; break;
        }
      } else {
        value = left.value != 0;
        bare = true;
      }
    }
    if (negate) value = !value;
    if (terms == 0) {
      result = value;
    } else {
      result = joiner == TokenKind::Ampersand ? result && value : result || value;
    }
    ++terms;
    if (token.kind != TokenKind::Ampersand && token.kind != TokenKind::DoublePlus) break;
    joiner = token.kind;
    NextToken(as);
    if (IsSeparatorOrComma(as) || token.kind == TokenKind::RightParen) {
      faulty = true;
      break;
    }
  }
  if (bare && (terms > 1 || negated)) faulty = true;
  return result;
}

// ---- $ASG ----

bool TakePacket(Assembler& as, std::size_t length) {
  if (!RequestWorkPacket(as, length)) return false;
  const MacroState& macros = as.macros;
  if (macros.longTextBytes + macros.symbolStringBytes + length <= kTextBudget) return true;
  return RefusePacket(as, length);
}

// A string source: quoted strings and colon references, side by side. False on a malformed
// reference.
bool ReadStringSource(Assembler& as, const WorkArea& area, std::string& text) {
  Statement& statement = as.statement;
  for (;;) {
    if (statement.charClass == CharClass::End) return true;
    if (statement.character == '\'') {
      int column = statement.column + 1;
      for (; column <= kLineColumns; ++column) {
        char c = statement.line[column];
        if (c == '\'') {
          if (column < kLineColumns && statement.line[column + 1] == '\'') {
            text += '\'';
            ++column;
            continue;
          }
          ++column;
          break;
        }
        text += c;
      }
      ReaderAt(as, column);
    } else if (statement.character == '~') {
      Reference reference;
      if (!DecodeReference(statement.line.data(), statement.column, kLineColumns + 1, reference)) {
        RecordDiagnostic(as, kMalformedReference);
        return false;
      }
      const MacroVariable& variable = area[static_cast<std::size_t>(reference.variable)];
      int symbol = ResolveSymbol(as, reference, variable, false);
      char scratch[16];
      text += ReferenceText(as, reference, variable, symbol, true, false, scratch);
      ReaderAt(as, statement.column + reference.length);
    } else {
      return true;
    }
  }
}

void AssignToSymbol(Assembler& as, const Reference& target, const MacroVariable& variable,
                    std::string_view text, std::int16_t value) {
  int index = NamedSymbol(as, variable, false);
  if (index < 0) return;
  SymbolTable& table = as.module.symbols;
  Symbol& symbol = table.symbols[static_cast<std::size_t>(index)];
  switch (target.qualifier) {
    case kSS:
      if (text.size() > kShortText && !TakePacket(as, text.size())) return;
      if (symbol.string < 0) {
        symbol.string = static_cast<int>(table.strings.size());
        table.strings.emplace_back();
      }
      // The new string replaces the old one: only what the symbols hold now counts.
      as.macros.symbolStringBytes -= table.strings[static_cast<std::size_t>(symbol.string)].size();
      as.macros.symbolStringBytes += text.size();
      table.strings[static_cast<std::size_t>(symbol.string)].assign(text);
      symbol.macroFlags |= kStr;
      return;
    case kSV:
      symbol.value = static_cast<std::uint16_t>(value);
      return;
    default:
      symbol.macroFlags |= as.macros.symbolAttributes;
      return;
  }
}

}  // namespace

void ReaderAt(Assembler& as, int column) {
  as.statement.column = column - 1;
  NextCharacter(as);
}

bool SetVariableText(Assembler& as, MacroVariable& variable, std::string_view text) {
  MacroState& macros = as.macros;
  if (text.size() > kShortText && !TakePacket(as, text.size())) return false;
  if (variable.text.size() > kShortText) macros.longTextBytes -= variable.text.size();
  variable.text.assign(text);
  if (text.size() > kShortText) macros.longTextBytes += text.size();
  return true;
}

std::uint8_t SymbolAttributes(const Assembler& as, const Symbol& symbol) {
  std::uint8_t flags = symbol.macroFlags;
  if (symbol.kind == SymbolKind::External) flags |= kRef;
  // In pass 2 a label not yet reached in this pass is still undefined, as it was in pass 1.
  bool undefined = symbol.kind == SymbolKind::Undefined ||
                   (IsPass2(as) && symbol.kind == SymbolKind::Defined && !symbol.definedInPass2 &&
                    (flags & kMac) == 0);
  if (undefined) flags |= kUndf;
  return flags;
}

bool SubstituteLine(Assembler& as, const StoredLine& stored, const WorkArea& area, bool forListing) {
  // Every assembled line of every call passes here: the text between references is copied in
  // one piece, and most lines are one piece.
  char* out = as.statement.line.data() + 1;
  int length = 0;
  as.statement.line[kLineColumns + 1] = ' ';
  for (int at = 0; at < kLineColumns;) {
    int mark = NextMark(stored, at);
    int span = std::min(mark - at, kLineColumns - length);
    std::memcpy(out + length, stored.data() + at, static_cast<std::size_t>(span));
    length += span;
    at = mark;
    if (at == kLineColumns) break;
    Reference reference;
    if (!DecodeReference(stored.data(), at, kLineColumns, reference)) {
      if (!forListing) RecordDiagnostic(as, kMalformedReference);
      while (at < kLineColumns && length < kLineColumns) out[length++] = stored[static_cast<std::size_t>(at++)];
      std::memset(out + length, ' ', static_cast<std::size_t>(kLineColumns - length));
      return false;
    }
    const MacroVariable& variable = area[static_cast<std::size_t>(reference.variable)];
    int symbol = ResolveSymbol(as, reference, variable, forListing);
    char scratch[16];
    std::string_view text =
        ReferenceText(as, reference, variable, symbol, stored[static_cast<std::size_t>(at)] == '~',
                      forListing, scratch);
    std::size_t room = static_cast<std::size_t>(kLineColumns - length);
    std::size_t taken = text.size() < room ? text.size() : room;
    if (taken > 0) std::memcpy(out + length, text.data(), taken);
    length += static_cast<int>(taken);
    at += reference.length;
  }
  std::memset(out + length, ' ', static_cast<std::size_t>(kLineColumns - length));
  return true;
}

Value VariableTerm(Assembler& as, bool& followingRead) {
  followingRead = false;
  Value term;
  MacroState& macros = as.macros;
  int at = as.statement.column - 1;  // the back quote
  Reference reference;
  if (!macros.keywordLine || macros.depth == 0) {
    // Outside $IF and $ASG a back quote is no term: plain source, or a text a call brought in.
    RecordDiagnostic(as, kSyntaxError);
    term.defined = false;
    return term;
  }
  if (!DecodeReference(as.statement.line.data(), at, kLineColumns + 1, reference)) {
    RecordDiagnostic(as, kMalformedReference);
    term.defined = false;
    return term;
  }
  ReaderAt(as, at + reference.length);
  const MacroVariable& variable =
      macros.workAreas[static_cast<std::size_t>(macros.depth - 1)][static_cast<std::size_t>(reference.variable)];
  int symbol = ResolveSymbol(as, reference, variable, false);
  char scratch[16];
  std::string_view text = ReferenceText(as, reference, variable, symbol, true, false, scratch);
  macros.lastReferenceText.assign(text);
  switch (reference.qualifier) {
    case kNone:
    case kS:
      term.value = TwoCharacters(variable.text);
      break;
    case kV:
      term.value = variable.value;
      break;
    case kL:
      term.value = static_cast<std::int32_t>(variable.text.size());
      break;
    case kA:
      followingRead = true;
      term.value = AttributeTest(as, variable.attributes, kParameterAttributeNames,
                                 macros.parameterAttributes);
      break;
    case kSS:
      term.value = TwoCharacters(SymbolString(as, symbol));
      break;
    case kSV:
      term.value = symbol < 0 ? 0 : SymbolValue(as.module.symbols.symbols[static_cast<std::size_t>(symbol)]);
      break;
    case kSL:
      term.value = static_cast<std::int32_t>(SymbolString(as, symbol).size());
      break;
    case kSA: {
      followingRead = true;
      std::uint8_t held =
          symbol < 0 ? 0 : SymbolAttributes(as, as.module.symbols.symbols[static_cast<std::size_t>(symbol)]);
      term.value = AttributeTest(as, held, kSymbolAttributeNames, macros.symbolAttributes);
      break;
    }
    default:
      break;
  }
  return term;
}

bool EvaluateCondition(Assembler& as) {
  if (!StartsCondition(as.statement.token.kind)) {
    RecordDiagnostic(as, kInvalidSymbol);
    return false;
  }
  bool faulty = false;
  bool result = ParseCondition(as, faulty);
  if (!IsSeparatorOrComma(as) && as.statement.token.kind != TokenKind::RightParen) faulty = true;
  if (faulty) {
    RecordDiagnostic(as, kSyntaxError);
    return false;
  }
  return result;
}

// $ASG source TO target, with the reader on the first character of the source.
void Assign(Assembler& as, WorkArea& area) {
  Statement& statement = as.statement;
  MacroState& macros = as.macros;
  std::string text;
  std::int16_t value = 0;
  if (statement.character == '\'' || statement.character == '~') {
    if (!ReadStringSource(as, area, text)) return;
    NextToken(as);
  } else {
    macros.lastReferenceText.clear();
    macros.keywordLine = true;
    NextToken(as);
    value = static_cast<std::int16_t>(EvaluateExpression(as).value);
    macros.keywordLine = false;
    text = macros.lastReferenceText;
  }
  if (as.fatal) return;
  static const Name kTo = MakeName("TO");
  if (statement.token.kind == TokenKind::Separator) NextToken(as);
  if (statement.token.kind != TokenKind::Symbol || !SameName(statement.token.name, kTo)) {
    RecordDiagnostic(as, kSyntaxError);
    return;
  }
  NextToken(as);
  if (statement.token.kind == TokenKind::Separator) NextToken(as);
  Reference target;
  if (statement.token.kind != TokenKind::BackQuote) {
    RecordDiagnostic(as, kSyntaxError);
    return;
  }
  if (!DecodeReference(statement.line.data(), statement.column - 1, kLineColumns + 1, target)) {
    RecordDiagnostic(as, kMalformedReference);
    return;
  }
  MacroVariable& variable = area[static_cast<std::size_t>(target.variable)];
  switch (target.qualifier) {
    case kNone:
      variable.attributes = macros.parameterAttributes;
      variable.value = value;
      SetVariableText(as, variable, text);
      return;
    case kS:
      SetVariableText(as, variable, text);
      return;
    case kV:
      variable.value = value;
      return;
    case kA:
      variable.attributes |= macros.parameterAttributes;
      return;
    case kSS:
    case kSV:
    case kSA:
      AssignToSymbol(as, target, variable, text, value);
      return;
    default:
      return;  // L and SL name nothing that can be set
  }
}

}  // namespace quarn
