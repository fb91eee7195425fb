// Macro calls: the calling line's operands bound to the parameters with their attributes, then the
// stored lines read back in order. Macro-time statements act on the expansion's work area and its
// conditional state; every other line has its references substituted and is assembled as a source
// line would be, further calls included.
#include <cstdio>

#include "assembler/assembler.h"

namespace quarn {
namespace {

constexpr int kDeepestIf = 44;
constexpr char kKeywordMark = '^';

// The $IF state of one expansion. Index d of the saved flags holds the state inside level d.
struct Conditional {
  int depth = 0;
  bool skipping = false, suppressed = false;
  std::array<bool, kDeepestIf + 1> savedSkipping{}, savedSuppressed{}, elseSeen{};
};

// ---- parameter binding ----

char ColumnCharacter(const Assembler& as, int column) {
  return column <= kLineColumns ? as.statement.line[column] : ' ';
}

// The value of an operand: the expression after its last "(", or from its start (after a leading
// at sign or star). Lookups stay quiet, so that binding an operand used only as text does not
// enter its name as an undefined symbol.
std::int16_t OperandValue(Assembler& as, int from, int to) {
  Statement& statement = as.statement;
  int start = from;
  if (statement.line[from] == '@' || statement.line[from] == '*') ++start;
  for (int column = from; column < to; ++column)
    if (statement.line[column] == '(') start = column + 1;
  as.macros.quietLookup = true;
  ReaderAt(as, start);
  NextToken(as);
  Value value = EvaluateExpression(as);
  as.macros.quietLookup = false;
  return static_cast<std::int16_t>(value.value);
}

void BindParameter(Assembler& as, MacroVariable& variable, int from, int to, bool last) {
  Statement& statement = as.statement;
  int count = 1, depth = 0;
  bool quoted = false, indexed = false;
  int listClose = -1;  // the ")" that closes a list's outer parenthesis
  for (int column = from; column < to; ++column) {
    char c = statement.line[column];
    if (quoted) {
      quoted = c != '\'';
      continue;
    }
    switch (c) {
      case '\'':
        quoted = true;
        break;
      case '(':
        ++depth;
        break;
      case ')': {
        if (--depth != 0) break;
        char after = ColumnCharacter(as, column + 1);
        if (after != ',' && !IsBlankOrTab(after)) break;
        if (statement.line[from] == '(') {
          if (listClose < 0) listClose = column;
        } else {
          indexed = true;
        }
        break;
      }
      case ',':
        if (depth == 1 || (depth == 0 && last)) ++count;
        break;
      default:
        break;
    }
  }
  std::uint8_t attributes = to > from ? kParameterGiven : 0;
  if (indexed) attributes |= kParameterIndexed;
  std::string_view written(statement.line.data() + from, static_cast<std::size_t>(to - from));
  if (listClose >= 0) {
    std::string text(written.substr(1));
    text.erase(static_cast<std::size_t>(listClose - from - 1), 1);
    variable.value = static_cast<std::int16_t>(text.empty() ? 0 : count);
    variable.attributes = attributes | kParameterList;
    SetVariableText(as, variable, text);
    return;
  }
  SetVariableText(as, variable, written);
  if (last && count > 1) {
    variable.value = static_cast<std::int16_t>(count);
    variable.attributes = attributes | kParameterList;
    return;
  }
  if (to > from && statement.line[from] == '@' && !indexed) attributes |= kParameterAtSign;
  if (to > from && statement.line[from] == '*')
    attributes |= statement.line[to - 1] == '+' ? kParameterIndirectIncrement : kParameterIndirect;
  variable.attributes = attributes;
  variable.value = OperandValue(as, from, to);
}

// The operand field runs from after the opcode's blank to a blank or tab outside quotes; commas at
// depth 0 part the parameters, except that the last takes the rest.
void BindParameters(Assembler& as, int parameters, WorkArea& area) {
  Statement& statement = as.statement;
  int from = statement.column;
  if (statement.charClass == CharClass::Blank) ++from;
  if (statement.charClass == CharClass::End || parameters == 0) return;
  int end = from;
  for (bool quoted = false; end <= kLineColumns; ++end) {
    char c = statement.line[end];
    if (!quoted && IsBlankOrTab(c)) break;
    if (c == '\'') quoted = !quoted;
  }
  int parameter = 0, start = from;
  NestingScan scan;
  for (int column = from; column < end && parameter < parameters - 1; ++column) {
    char c = statement.line[column];
    if (scan.Step(c) && c == ',' && scan.depth == 0) {
      BindParameter(as, area[parameter++], start, column, false);
      start = column + 1;
    }
  }
  if (start < end || parameter > 0) BindParameter(as, area[parameter], start, end, parameter == parameters - 1);
}

// ---- the conditional state ----

// False when the expansion ends here.
bool ObeyIf(Assembler& as, Conditional& state) {
  if (++state.depth > kDeepestIf) {
    RecordDiagnostic(as, kIfLevelExceeded);
    return false;
  }
  state.elseSeen[state.depth] = false;
  if (!state.skipping && !state.suppressed) {
    as.statement.comparison = true;
    as.macros.keywordLine = true;
    NextToken(as);
    state.skipping = !EvaluateCondition(as);
    as.macros.keywordLine = false;
    as.statement.comparison = false;
  } else if (state.skipping) {
    state.suppressed = true;
  }
  state.savedSkipping[state.depth] = state.skipping;
  state.savedSuppressed[state.depth] = state.suppressed;
  return true;
}

bool ObeyElse(Conditional& state) {
  if (state.depth == 0) return true;
  if (state.elseSeen[state.depth]) return false;
  state.elseSeen[state.depth] = true;
  if (!state.suppressed) {
    state.skipping = !state.skipping;
    state.suppressed = state.skipping;
  }
  state.savedSkipping[state.depth] = state.skipping;
  state.savedSuppressed[state.depth] = state.suppressed;
  return true;
}

void ObeyEndif(Conditional& state) {
  if (state.depth == 0) return;
  --state.depth;
  state.skipping = state.depth > 0 && state.savedSkipping[state.depth];
  state.suppressed = state.depth > 0 && state.savedSuppressed[state.depth];
}

// Puts a keyword line into the line buffer with the reader on its operand field, which starts
// after the keyword: the first "$" of the line.
void StartKeywordOperand(Assembler& as, const StoredLine& stored) {
  Statement& statement = as.statement;
  std::copy(stored.begin(), stored.end(), statement.line.begin() + 1);
  StartLine(as);
  int column = 1;
  while (column <= kLineColumns && statement.line[column] != '$') ++column;
  while (column <= kLineColumns && !IsBlankOrTab(statement.line[column])) ++column;
  ReaderAt(as, column);
  if (statement.charClass == CharClass::Blank) NextCharacter(as);
}

// A keyword line is listed only when it has diagnostics, and then readably: without its tag, with
// its references standing for what they hold.
void ListKeywordLine(Assembler& as, const StoredLine& stored, const WorkArea& area) {
  if (!IsPass2(as) || as.statement.diagnosticCount == 0) return;
  StoredLine shown;
  shown.fill(' ');
  std::copy(stored.begin() + 2, stored.end(), shown.begin());
  {
    DroppedDiagnostics substitution(as.statement);
    SubstituteLine(as, shown, area, true);
  }
  ListLine(as, true, ValueForm::None, as.location, Value{});
  ListDiagnostics(as);
}

// One macro-time statement; false when the expansion ends with it.
bool ObeyKeyword(Assembler& as, const StoredLine& stored, Conditional& state, WorkArea& area) {
  int code = static_cast<unsigned char>(stored[1]) - 0x80;
  bool goOn = true;
  switch (static_cast<MacroKeyword>(code)) {
    case MacroKeyword::Var:
      break;
    case MacroKeyword::Asg:
      if (state.skipping) break;
      StartKeywordOperand(as, stored);
      Assign(as, area);
      break;
    case MacroKeyword::If:
      StartKeywordOperand(as, stored);
      goOn = ObeyIf(as, state);
      break;
    case MacroKeyword::Else:
      goOn = ObeyElse(state);
      break;
    case MacroKeyword::Endif:
      ObeyEndif(state);
      break;
    case MacroKeyword::End:
      goOn = false;
      break;
    default:
      RecordDiagnostic(as, kMacroKeywordInBody);
      break;
  }
  ListKeywordLine(as, stored, area);
  return goOn;
}

// One assembled line of the expansion, listed as a source line is.
void AssembleExpandedLine(Assembler& as, const StoredLine& stored, const WorkArea& area,
                          int level) {
  StartStatement(as);
  bool whole = SubstituteLine(as, stored, area, false);
  ++as.levels[level].lineNumber;
  if (whole && as.statement.line[1] != '*') {
    StartLine(as);
    ScanFields(as);
    DispatchStatement(as);
  }
  FinishLine(as);
}

// Texts are empty between calls, so that a call need not clear them first.
void ReleaseTexts(Assembler& as, WorkArea& area) {
  for (MacroVariable& variable : area) {
    if (variable.text.empty()) continue;
    if (variable.text.size() > kShortText) as.macros.longTextBytes -= variable.text.size();
    // A long text's packet goes back; short ones keep their room for the next call.
    if (variable.text.capacity() > 64) std::string().swap(variable.text);
    variable.text.clear();
  }
}

// Starts the variables from `reach` up to `count` empty: at the call, and again should a member
// read during the call redefine the macro with more variables.
void Reach(WorkArea& area, int& reach, int count) {
  for (; reach < count; ++reach) {
    area[static_cast<std::size_t>(reach)].value = 0;
    area[static_cast<std::size_t>(reach)].attributes = 0;
  }
}

// One fatal line: the bound that was passed.
void Halt(Assembler& as, const char* format, long bound) {
  char text[96];
  std::snprintf(text, sizeof text, format, bound);
  WriteLine(as.console, text);
  as.fatal = true;
}

}  // namespace

bool CountLineRead(Assembler& as) {
  MacroState& macros = as.macros;
  if (++macros.linesRead <= macros.mostLinesRead) return true;
  Halt(as, "MACRO EXPANSIONS READ MORE THAN %ld LINES - PROGRAM HALTED", macros.mostLinesRead);
  return false;
}

void ExpandMacro(Assembler& as, int macro) {
  Statement& statement = as.statement;
  MacroState& macros = as.macros;
  DefineLabel(as);
  if (IsPass2(as)) {
    if (as.listing.enabled || statement.diagnosticCount > 0)
      ListLine(as, true, ValueForm::None, as.location, Value{});
    ListDiagnostics(as);
  }
  if (macros.depth >= macros.deepestExpansion) {
    Halt(as, "MACRO CALLS NESTED DEEPER THAN %ld LEVELS - PROGRAM HALTED", macros.deepestExpansion);
    return;
  }
  if (macros.workAreas.size() <= static_cast<std::size_t>(macros.depth)) macros.workAreas.emplace_back();
  WorkArea& area = macros.workAreas[static_cast<std::size_t>(macros.depth)];
  ++macros.depth;
  int reach = 0;
  Reach(area, reach, macros.macros[macro].variableCount);
  const int level = as.level;
  const std::uint16_t callingLine = as.levels[level].lineNumber;
  as.levels[level].lineNumber = 0;

  BindParameters(as, macros.macros[macro].parameterCount, area);
  statement.diagnosticCount = 0;
  Conditional state;
  for (int line = 1; !as.fatal && !as.endSeen; ++line) {
    // The entry is read afresh for every line: a library member read by one of the lines may
    // have redefined this very macro.
    const Macro& entry = macros.macros[macro];
    Reach(area, reach, entry.variableCount);
    if (!CountLineRead(as)) break;
    if (line >= entry.lineCount) {
      StartStatement(as);
      RecordDiagnostic(as, kReadPastMacroEnd);
      statement.line.fill(' ');
      ++as.levels[level].lineNumber;
      FinishLine(as);
      break;
    }
    const StoredLine& stored = macros.records[static_cast<std::size_t>(entry.firstRecord - 1 + line)];
    if (stored[0] == kKeywordMark) {
      if (!ObeyKeyword(as, stored, state, area)) break;
      continue;
    }
    if (state.skipping) continue;
    AssembleExpandedLine(as, stored, area, level);
  }
  as.levels[level].lineNumber = callingLine;
  ReleaseTexts(as, area);
  --macros.depth;
  statement.selfListed = true;
}

}  // namespace quarn
