// The expression evaluator: terms and operators strictly from left to right, with the count of
// relocatable terms that decides whether a result is absolute, relocatable or invalid. Diagnostics
// are recorded here too, since only pass 2 keeps them.
#include "assembler/assembler.h"

namespace quarn {
namespace {

enum class Operator : std::uint8_t { None, Plus, Minus, Times, Divide };

Operator OperatorOf(TokenKind kind) {
  switch (kind) {
    case TokenKind::Plus: return Operator::Plus;
    case TokenKind::Minus: return Operator::Minus;
    case TokenKind::Times: return Operator::Times;
    case TokenKind::Divide: return Operator::Divide;
    default: return Operator::None;
  }
}

bool IsAbsolute(const Value& v) { return v.relocation == Relocation::Absolute; }
bool IsAbsoluteConstant(const Value& v, std::int32_t c) { return IsAbsolute(v) && v.value == c; }

// Keeps the low 32 bits. Callers compute in 64 bits, where a sum or product of two 32-bit values
// cannot overflow, and cut the result here.
std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

Value SymbolTerm(Assembler& as) {
  Value term;
  int index = LookUpSymbol(as, as.statement.token.name, false);
  if (index < 0) {
    RecordDiagnostic(as, kUndefinedSymbol);
    term.defined = false;
    return term;
  }
  const Symbol& symbol = as.module.symbols.symbols[index];
  switch (symbol.kind) {
    case SymbolKind::Undefined:
      RecordDiagnostic(as, kUndefinedSymbol);
      term.defined = false;
      return term;
    case SymbolKind::External:
      // For an external, the section field carries the reference number, not a section, so the
      // relocation has to be tested before the section is compared or looked up.
      term.relocation = Relocation::External;
      term.section = symbol.referenceNumber;
      term.defined = false;
      return term;
    case SymbolKind::Defined:
    case SymbolKind::Predefined:
      // A stored FFFF hex enters the arithmetic as -1, or as 65535 when the symbol is marked
      // unsigned.
      term.value = symbol.isUnsigned ? symbol.value : static_cast<std::int16_t>(symbol.value);
      if (!symbol.absolute) {
        term.relocation = Relocation::Relocatable;
        term.section = symbol.section;
      }
      // In pass 2 a symbol used ahead of its definition still gives its value, but the term is
      // marked as not defined and no diagnostic is recorded here.
      if (IsPass2(as) && symbol.kind == SymbolKind::Defined && !symbol.definedInPass2)
        term.defined = false;
      return term;
  }
  return term;
}

// Reads one term at the current token. `complement` tells the caller that the term's own
// evaluation has already moved on to the token after it.
Value ReadTerm(Assembler& as, bool signRead, bool pending, bool& complement) {
  Statement& statement = as.statement;
  Value term;
  complement = false;
  switch (statement.token.kind) {
    case TokenKind::Number:
      term.value = statement.token.number;
      if (static_cast<std::uint32_t>(term.value) > 0xFFFF) {
        RecordDiagnostic(as, kValueTruncated);
        term.value &= 0xFFFF;
      }
      return term;
    case TokenKind::Symbol:
      return SymbolTerm(as);
    case TokenKind::Location:
      term.value = as.location;
      if (!as.absoluteMode) {
        term.relocation = Relocation::Relocatable;
        term.section = as.currentSection;
      }
      return term;
    case TokenKind::Complement: {
      NextToken(as);
      // The recursive call takes the whole rest of the expression, not just the next term:
      // complementing 5+1 gives -6-1 = -7. It ends on the token after its last term, hence
      // `complement`, which keeps the caller from skipping that token.
      Value inner = EvaluateExpression(as);
      if (!IsAbsolute(inner)) RecordDiagnostic(as, kAbsoluteValueRequired);
      term.value = Wrap(-static_cast<std::int64_t>(inner.value) - 1);
      term.defined = inner.defined;
      complement = true;
      return term;
    }
    case TokenKind::LeftParen: {
      NextToken(as);
      // The inner expression stops on the closing parenthesis, which the caller then steps over
      // like any one-token term. The result comes back absolute or with a net count of one, so the
      // outer count can treat it as a single term.
      term = EvaluateExpression(as);
      if (statement.token.kind != TokenKind::RightParen)
        RecordDiagnostic(as, kCloseParenthesisMissing);
      return term;
    }
    case TokenKind::BackQuote:
      return VariableTerm(as, complement);
    default:
      // A sign with nothing after it is as much a dangling operator as a pending one.
      if (pending || signRead) {
        RecordDiagnostic(as, kExpressionSyntaxError);
        while (!IsSeparatorOrComma(as)) NextToken(as);
      }
      term.defined = false;
      return term;
  }
}

void CombineAbsolute(Assembler& as, Value& result, Operator op, const Value& term) {
  std::int64_t a = result.value, b = term.value;
  switch (op) {
    case Operator::Plus: result.value = Wrap(a + b); break;
    case Operator::Minus: result.value = Wrap(a - b); break;
    case Operator::Times: result.value = Wrap(a * b); break;
    // Division truncates toward zero, so -7/2 is -3; a zero divisor is reported and leaves the
    // dividend as the result.
    case Operator::Divide:
      if (b == 0) {
        RecordDiagnostic(as, kDivideByZero);
      } else {
        result.value = Wrap(a / b);
      }
      break;
    case Operator::None: break;
  }
}

void MakeInvalid(Assembler& as, Value& result) {
  RecordDiagnostic(as, kInvalidExpression);
  result.defined = false;
}

// `count` is the net number of relocatable terms, up one for plus and down one for minus. Two
// addresses of one section, 30 hex - 10 hex, give count 0 and the absolute distance 20 hex. A+B
// reaches 2, which is accepted midway because a later -C can bring it back to 1.
void Combine(Assembler& as, Value& result, int& count, Operator op, const Value& term) {
  result.defined = result.defined && term.defined;
  bool resultAbsolute = IsAbsolute(result), termAbsolute = IsAbsolute(term);
  if (resultAbsolute && termAbsolute) {
    CombineAbsolute(as, result, op, term);
    return;
  }
  if (op == Operator::Plus || op == Operator::Minus) {
    int sign = op == Operator::Plus ? 1 : -1;
    if (!resultAbsolute && !termAbsolute) {
      if (result.relocation == Relocation::External || term.relocation == Relocation::External ||
          result.section != term.section) {
        RecordDiagnostic(as, kInvalidExpression);
        return;
      }
      result.value = Wrap(static_cast<std::int64_t>(result.value) + sign * std::int64_t{term.value});
      count += sign;
      if (count == 0) result.relocation = Relocation::Absolute;
    } else if (!resultAbsolute) {
      result.value = Wrap(static_cast<std::int64_t>(result.value) + sign * std::int64_t{term.value});
    } else {
      // Here an absolute result meets a relocatable term: 5-A takes A's relocation and count -1,
      // so that a following +B of the same section cancels to an absolute value. Copying the term
      // overwrites `defined`, so the merged flag is saved first.
      std::int64_t old = result.value;
      bool defined = result.defined;
      result = term;
      result.defined = defined;
      result.value = Wrap(sign * std::int64_t{term.value} + old);
      count = sign;
    }
    return;
  }
  // An address may be multiplied by 1 or 0 only; A*1 matches none of the branches and stays as it
  // is.
  if (op == Operator::Times) {
    if (IsAbsoluteConstant(result, 1)) {
      bool defined = result.defined;
      result = term;
      result.defined = defined;
      count = 1;
    } else if (IsAbsoluteConstant(result, 0)) {
      // stays absolute 0
    } else if (IsAbsoluteConstant(term, 0)) {
      result.value = 0;
      result.relocation = Relocation::Absolute;
      count = 0;
    } else if (!IsAbsoluteConstant(term, 1)) {
      MakeInvalid(as, result);
    }
    return;
  }
  if (!(op == Operator::Divide && !resultAbsolute && IsAbsoluteConstant(term, 1)))
    MakeInvalid(as, result);
}

}  // namespace

void RecordDiagnostic(Assembler& as, Diagnostic code) {
  RecordDiagnosticAt(as, code, as.statement.token.column);
}

void RecordDiagnosticAt(Assembler& as, Diagnostic code, int column) {
  Statement& statement = as.statement;
  // The count is also the write index of both arrays, so the limit is tested before anything is
  // stored. Diagnostics past it are dropped.
  if (!IsPass2(as) || statement.diagnosticCount >= kMaxLineDiagnostics) return;
  statement.diagnosticColumns[statement.diagnosticCount] = static_cast<std::uint8_t>(column);
  statement.diagnostics[statement.diagnosticCount++] = code;
}

Value EvaluateExpression(Assembler& as) {
  Statement& statement = as.statement;
  // One stray token is reported and stepped over; the terms after it still count, so that a
  // single slip does not also cost the rest of the operand.
  if (!CanStartExpression(statement.token.kind)) {
    RecordDiagnostic(as, kInvalidSymbol);
    if (!IsSeparatorOrComma(as)) NextToken(as);
  }
  Value result;
  Operator pending = Operator::None;
  int count = 0;
  bool first = true;
  for (;;) {
    bool negate = false, signRead = false;
    while (statement.token.kind == TokenKind::Plus || statement.token.kind == TokenKind::Minus) {
      if (statement.token.kind == TokenKind::Minus) negate = !negate;
      signRead = true;
      NextToken(as);
    }
    bool complement = false;
    Value term = ReadTerm(as, signRead, pending != Operator::None, complement);
    // With plus or minus pending, the sign turns the operator round, so that Combine also counts a
    // relocatable term the right way: 5--3 becomes 5+3 = 8. Otherwise the value itself is negated:
    // 5*-3 is -15.
    if (negate) {
      if (pending == Operator::Plus) {
        pending = Operator::Minus;
      } else if (pending == Operator::Minus) {
        pending = Operator::Plus;
      } else {
        term.value = Wrap(-static_cast<std::int64_t>(term.value));
      }
    }
    if (first) {
      result = term;
      count = IsAbsolute(term) ? 0 : (negate ? -1 : 1);
      first = false;
    } else {
      Combine(as, result, count, pending, term);
    }
    if (IsSeparatorOrComma(as)) break;
    // In a comparison, a '>' directly after the term becomes the current token by hand. It maps to
    // no arithmetic operator, so the expression ends there and the caller finds Greater.
    if (statement.comparison && statement.character == '>') {
      statement.token.kind = TokenKind::Greater;
      NextCharacter(as);
    } else if (!complement) {
      NextToken(as);
    }
    pending = OperatorOf(statement.token.kind);
    if (pending == Operator::None) break;
    NextToken(as);
  }
  // A relocatable result must stand for exactly one address: A+B (count 2) and -A (count -1) are
  // reported and go on as absolute values.
  if (!IsAbsolute(result) && count != 1) {
    RecordDiagnostic(as, kInvalidExpression);
    result.relocation = Relocation::Absolute;
  }
  return result;
}

}  // namespace quarn
