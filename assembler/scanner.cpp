// The statement scanner: a one-character reader over the 60-column line buffer, the token reader
// on top of it, and the field scan that finds a statement's label and opcode. Nothing here
// allocates: it runs for every character of every line.
#include "assembler/assembler.h"

namespace quarn {
namespace {

bool IsBlankCharacter(char c) { return c == ' ' || c == '\t'; }

// A dollar sign and a semicolon count as letters and may stand in symbols, while a lowercase
// letter falls under Other. End never comes from here; only NextCharacter sets it.
CharClass Classify(char c) {
  if (IsBlankCharacter(c)) return CharClass::Blank;
  if ((c >= 'A' && c <= 'Z') || c == '$' || c == ';') return CharClass::Letter;
  if (c >= '0' && c <= '9') return CharClass::Digit;
  return CharClass::Other;
}

bool IsLetterOrDigit(CharClass c) { return c == CharClass::Letter || c == CharClass::Digit; }

// A run of blanks reads as one blank: the reader stops on the run's last blank.
void CompressBlanks(Assembler& as) {
  // Only the column moves on; the character and its class remain those of the run's first blank.
  // Quoted text turns compression off so that its blanks are all seen.
  if (!as.statement.compression || as.statement.charClass != CharClass::Blank) return;
  while (as.statement.column < kLineColumns &&
         IsBlankCharacter(as.statement.line[as.statement.column + 1]))
    ++as.statement.column;
}

// After these characters a ">" opens a hexadecimal number; elsewhere it compares.
bool OpensHexadecimal(char before) {
  // A letter, digit or right parenthesis before the sign ends a left operand, so A>1F is a
  // comparison, while +>1F reads the number 31.
  switch (before) {
    case ' ': case '\t': case '#': case '%': case '&': case '(': case '*': case '+':
    case ',': case '-': case '/': case '<': case '=': case '>': case '@':
      return true;
    default:
      return false;
  }
}

void ReadSymbol(Assembler& as, Token& token) {
  Statement& statement = as.statement;
  token.name.fill(' ');
  int count = 0;
  while (IsLetterOrDigit(statement.charClass)) {
    // Every character is consumed and counted but only six are kept: ABCDEFGH becomes ABCDEF with
    // one diagnostic, and the rest does not turn into a second token.
    if (count < 6) token.name[count] = statement.character;
    ++count;
    NextCharacter(as);
  }
  if (count > 6) RecordDiagnostic(as, kSymbolTruncated);
  // Only a dollar sign standing alone is the location counter; $A is an ordinary symbol.
  if (count == 1 && token.name[0] == '$') {
    token.kind = TokenKind::Location;
    return;
  }
  token.kind = TokenKind::Symbol;
  // The period is taken only if a letter or digit follows it directly. Otherwise it stays as the
  // current character and starts the next token.
  if (statement.character != '.' || statement.column >= kLineColumns ||
      !IsLetterOrDigit(Classify(statement.line[statement.column + 1])))
    return;
  NextCharacter(as);
  token.kind = TokenKind::QualifiedSymbol;
  token.qualifier = {' ', ' '};
  count = 0;
  while (IsLetterOrDigit(statement.charClass)) {
    if (count < 2) token.qualifier[count] = statement.character;
    ++count;
    NextCharacter(as);
  }
  if (count > 2) RecordDiagnostic(as, kLongQualifier);
}

void ReadCharacterConstant(Assembler& as, Token& token) {
  char text[2];
  int count = ReadQuotedText(as, kSyntaxError, text, 2);
  if (count > 2) RecordDiagnostic(as, kStringTruncated);
  std::uint32_t value = 0;
  // The count can exceed the two characters stored, hence the second bound. The first character is
  // the high byte: 'AB' gives 65 * 256 + 66 = 16706, 'A' gives 65 and an empty constant gives 0.
  for (int i = 0; i < count && i < 2; ++i) value = value * 256 + static_cast<unsigned char>(text[i]);
  token.kind = TokenKind::Number;
  token.number = static_cast<std::int32_t>(value);
}

// Reading stops at the first character that is no digit of the base: ?102 yields 2 from the digits
// 10 and leaves the last 2 for the next token. With no digit at all the token is still a number,
// with value 0. The sum is unsigned, so it wraps at 32 bits.
void ReadNumber(Assembler& as, Token& token, unsigned base) {
  Statement& statement = as.statement;
  std::uint32_t value = 0;
  for (;;) {
    char c = statement.character;
    int digit = base == 16 ? HexDigitValue(c)
                           : (statement.charClass == CharClass::Digit ? c - '0' : -1);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) break;
    value = value * base + static_cast<unsigned>(digit);
    NextCharacter(as);
  }
  token.kind = TokenKind::Number;
  token.number = static_cast<std::int32_t>(value);
}

// One-character tokens, and the two-character ones whose second character is checked here.
void ReadOperator(Assembler& as, Token& token) {
  Statement& statement = as.statement;
  char c = statement.character;
  // Stepping on before the switch puts the second character in view for the doubled operators and
  // means that even an invalid character is consumed, so a loop over tokens moves forward. A blank
  // between two plus signs keeps them two tokens.
  NextCharacter(as);
  switch (c) {
    case '+':
      token.kind = TokenKind::Plus;
      if (statement.character == '+') { token.kind = TokenKind::DoublePlus; NextCharacter(as); }
      return;
    case '-':
      token.kind = TokenKind::Minus;
      if (statement.character == '-') { token.kind = TokenKind::DoubleMinus; NextCharacter(as); }
      return;
    case '#':
      token.kind = TokenKind::Complement;
      if (statement.character == '=') { token.kind = TokenKind::NotEqual; NextCharacter(as); }
      return;
    case '*': token.kind = TokenKind::Times; return;
    case '/': token.kind = TokenKind::Divide; return;
    case '=': token.kind = TokenKind::Equal; return;
    case '>': token.kind = TokenKind::Greater; return;
    case '<': token.kind = TokenKind::Less; return;
    case '&': token.kind = TokenKind::Ampersand; return;
    case '(': token.kind = TokenKind::LeftParen; return;
    case ')': token.kind = TokenKind::RightParen; return;
    case ',': token.kind = TokenKind::Comma; return;
    case '`': token.kind = TokenKind::BackQuote; return;
    case '@': token.kind = TokenKind::At; return;
    default: token.kind = TokenKind::Invalid; return;
  }
}

}  // namespace

// Columns count from 1, so the reader starts at 0 and steps onto the first one. Compression must
// be on before that step, which may already meet a run of blanks.
void StartLine(Assembler& as) {
  Statement& statement = as.statement;
  statement.column = 0;
  statement.compression = true;
  statement.comparison = false;
  // The slot after the last column agrees with the blank that NextCharacter reports at the end of
  // the line.
  statement.line[kLineColumns + 1] = ' ';
  NextCharacter(as);
}

void NextCharacter(Assembler& as) {
  // Further calls at the end change nothing. The character there is a blank, so only the class End
  // tells it from a real blank in the last column.
  if (as.statement.column >= kLineColumns) {
    as.statement.column = kLineColumns + 1;
    as.statement.character = ' ';
    as.statement.charClass = CharClass::End;
    return;
  }
  ++as.statement.column;
  as.statement.character = as.statement.line[as.statement.column];
  as.statement.charClass = Classify(as.statement.character);
  CompressBlanks(as);
}

// The reader is already on the token's first character at entry and on the one after the token at
// return. At the end of the line each call gives a separator again without moving, which is what
// lets loops that wait for a separator finish.
void NextToken(Assembler& as) {
  Statement& statement = as.statement;
  Token& token = statement.token;
  token.column = statement.column;
  switch (statement.charClass) {
    case CharClass::End:
      token.kind = TokenKind::Separator;
      return;
    case CharClass::Blank:
      token.kind = TokenKind::Separator;
      NextCharacter(as);
      return;
    case CharClass::Letter:
      ReadSymbol(as, token);
      return;
    case CharClass::Digit:
      ReadNumber(as, token, 10);
      return;
    case CharClass::Other:
      break;
  }
  // The character before the sign is taken from the line itself; in column 1 there is none, and a
  // blank stands in for it, so a number is read.
  if (statement.character == '>' &&
      OpensHexadecimal(statement.column > 1 ? statement.line[statement.column - 1] : ' ')) {
    NextCharacter(as);
    ReadNumber(as, token, 16);
  } else if (statement.character == '?') {
    NextCharacter(as);
    ReadNumber(as, token, 2);
  } else if (statement.character == '\'') {
    ReadCharacterConstant(as, token);
  } else {
    ReadOperator(as, token);
  }
}

void ScanFields(Assembler& as) {
  Statement& statement = as.statement;
  NextToken(as);
  // A label has to begin in column 1, since a leading blank reads as a separator first. On return
  // the current token is the one after the blanks, where the opcode is expected.
  statement.hasLabel = statement.token.kind == TokenKind::Symbol;
  statement.labelConsumed = false;
  if (statement.hasLabel) {
    statement.label = statement.token.name;
    NextToken(as);
  }
  if (statement.token.kind == TokenKind::Separator) {
    NextToken(as);
  } else if (!as.definitionOpen) {
    RecordDiagnostic(as, kBlankMissing);
  }
}

bool IsSeparatorOrComma(const Assembler& as) {
  TokenKind kind = as.statement.token.kind;
  return kind == TokenKind::Separator || kind == TokenKind::Comma;
}

// However many tokens are skipped, one syntax error is recorded. The loop ends at the latest at
// the end of the line, which reads as a separator.
void SkipToComma(Assembler& as) {
  if (IsSeparatorOrComma(as)) return;
  RecordDiagnostic(as, kSyntaxError);
  while (!IsSeparatorOrComma(as)) NextToken(as);
}

// The call starts on the token after the previous operand and, when it returns true, leaves the
// first token after the comma. Both "A" and "A," followed by a blank report a missing operand.
bool ExpectOperand(Assembler& as) {
  SkipToComma(as);
  if (as.statement.token.kind == TokenKind::Separator) {
    RecordDiagnostic(as, kOperandMissing);
    return false;
  }
  NextToken(as);
  if (as.statement.token.kind == TokenKind::Separator) {
    RecordDiagnostic(as, kOperandMissing);
    return false;
  }
  return true;
}

// The reader must stand on the opening quote. The count returned is that of the whole text, even
// beyond the capacity, so the caller can detect truncation; only what fits is stored.
int ReadQuotedText(Assembler& as, Diagnostic unclosed, char* text, int capacity) {
  as.statement.compression = false;
  NextCharacter(as);
  int count = 0;
  for (;;) {
    if (as.statement.charClass == CharClass::End) {
      RecordDiagnostic(as, unclosed);
      break;
    }
    if (as.statement.character == '\'') {
      if (as.statement.column < kLineColumns &&
          as.statement.line[as.statement.column + 1] == '\'') {
        NextCharacter(as);  // two quotes stand for one
      } else {
        // Compression comes back before the step past the closing quote, so that blanks following
        // it are again read as one.
        as.statement.compression = true;
        NextCharacter(as);
        break;
      }
    }
    if (count < capacity) text[count] = as.statement.character;
    ++count;
    NextCharacter(as);
  }
  as.statement.compression = true;
  return count;
}

// The text is appended to what the caller passes in. Unlike ReadQuotedText, this stops at the
// first quote, and a doubled quote is not joined into one.
void ReadUpToQuote(Assembler& as, std::string& text) {
  as.statement.compression = false;
  NextCharacter(as);
  while (as.statement.charClass != CharClass::End && as.statement.character != '\'') {
    text += as.statement.character;
    NextCharacter(as);
  }
  if (as.statement.charClass == CharClass::End) RecordDiagnostic(as, kCloseQuoteMissing);
  as.statement.compression = true;
  NextCharacter(as);
}

// Only the kind is looked at and nothing is consumed. ReadOperator joins ++ and -- into tokens of
// their own, so neither passes here, though a single sign does.
bool CanStartExpression(TokenKind kind) {
  switch (kind) {
    case TokenKind::Number: case TokenKind::Symbol: case TokenKind::Plus: case TokenKind::Minus:
    case TokenKind::LeftParen: case TokenKind::BackQuote: case TokenKind::Location:
    case TokenKind::Complement:
      return true;
    default:
      return false;
  }
}

}  // namespace quarn
