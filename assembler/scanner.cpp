// The statement scanner: a one-character reader over the 60-column line buffer, the token reader
// on top of it, and the field scan that finds a statement's label and opcode. Nothing here
// allocates: it runs for every character of every line.
#include "assembler/assembler.h"

namespace quarn {
namespace {

// Breaks one source line into characters, then tokens, then fields, all held in the shared
// Assembler state. StartLine must come first; ScanFields then picks out the label and leaves the
// token after the first separator current. NextCharacter keeps column, character and charClass in
// step, and NextToken chooses a reader by that class. Each reader leaves the scanner on the first
// character it did not use. The end of the line reads as a separator however often it is asked
// for, which is what stops the skipping loops.
bool IsBlankCharacter(char c) { return c == ' ' || c == '\t'; }

// "$" and ";" count as letters and may therefore appear in symbols. Lower-case letters fall under
// Other.
CharClass Classify(char c) {
  if (IsBlankCharacter(c)) return CharClass::Blank;
  if ((c >= 'A' && c <= 'Z') || c == '$' || c == ';') return CharClass::Letter;
  if (c >= '0' && c <= '9') return CharClass::Digit;
  return CharClass::Other;
}

bool IsLetterOrDigit(CharClass c) { return c == CharClass::Letter || c == CharClass::Digit; }

// A run of blanks reads as one blank: the reader stops on the run's last blank.
void CompressBlanks(Assembler& as) {
  // With blanks in columns 7 to 10 the reader stops on 10, so the next step reaches the text.
  // Quoted text switches compression off, because there each blank counts.
  if (!as.compression || as.charClass != CharClass::Blank) return;
  while (as.column < kLineColumns && IsBlankCharacter(as.line[as.column + 1])) ++as.column;
}

// After these characters a ">" opens a hexadecimal number; elsewhere it compares.
bool OpensHexadecimal(char before) {
  // In "A>B" the character before is a letter, so ">" compares; in ",>1F" it opens the number 1F.
  switch (before) {
    case ' ': case '\t': case '#': case '%': case '&': case '(': case '*': case '+':
    case ',': case '-': case '/': case '<': case '=': case '>': case '@':
      return true;
    default:
      return false;
  }
}

void ReadSymbol(Assembler& as, Token& token) {
  token.name.fill(' ');
  int count = 0;
  while (IsLetterOrDigit(as.charClass)) {
    // Characters past the sixth are still consumed, or they would come back as a second symbol:
    // "LONGNAME" gives "LONGNA" and one diagnostic.
    if (count < 6) token.name[count] = as.character;
    ++count;
    NextCharacter(as);
  }
  if (count > 6) RecordDiagnostic(as, kSymbolTruncated);
  // A "$" on its own is the location counter, while "$A" is an ordinary symbol.
  if (count == 1 && token.name[0] == '$') {
    token.kind = TokenKind::Location;
    return;
  }
  token.kind = TokenKind::Symbol;
  // The period is taken only when a letter or digit follows it directly. Otherwise it stays unread
  // for the next token, and in the last column there is nothing to look at.
  if (as.character != '.' || as.column >= kLineColumns ||
      !IsLetterOrDigit(Classify(as.line[as.column + 1])))
    return;
  NextCharacter(as);
  token.kind = TokenKind::QualifiedSymbol;
  token.qualifier = {' ', ' '};
  count = 0;
  while (IsLetterOrDigit(as.charClass)) {
    if (count < 2) token.qualifier[count] = as.character;
    ++count;
    NextCharacter(as);
  }
  if (count > 2) RecordDiagnostic(as, kLongQualifier);
}

void ReadCharacterConstant(Assembler& as, Token& token) {
  char text[2];
  // The count covers the whole text even though only two characters are stored, which is how a
  // longer constant is noticed. 'AB' gives 4142 hex, 'A' gives 41 and an empty constant gives 0.
  int count = ReadQuotedText(as, kSyntaxError, text, 2);
  if (count > 2) RecordDiagnostic(as, kStringTruncated);
  std::uint32_t value = 0;
  for (int i = 0; i < count && i < 2; ++i) value = value * 256 + static_cast<unsigned char>(text[i]);
  token.kind = TokenKind::Number;
  token.number = static_cast<std::int32_t>(value);
}

// Stops at the first character that is no digit of the base: "?101" gives 5, and "12AB" gives 12
// and leaves "AB" as a symbol. No digits at all give 0, and the unsigned sum wraps at 32 bits
// without a diagnostic.
void ReadNumber(Assembler& as, Token& token, unsigned base) {
  std::uint32_t value = 0;
  for (;;) {
    int digit = base == 16 ? HexDigitValue(as.character)
                           : (as.charClass == CharClass::Digit ? as.character - '0' : -1);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) break;
    value = value * base + static_cast<unsigned>(digit);
    NextCharacter(as);
  }
  token.kind = TokenKind::Number;
  token.number = static_cast<std::int32_t>(value);
}

// One-character tokens, and the two-character ones whose second character is checked here.
void ReadOperator(Assembler& as, Token& token) {
  char c = as.character;
  // Stepping on first puts a possible second character in view, and it also means that an invalid
  // character is consumed and cannot hold up the scan.
  NextCharacter(as);
  switch (c) {
    case '+':
      token.kind = TokenKind::Plus;
      if (as.character == '+') { token.kind = TokenKind::DoublePlus; NextCharacter(as); }
      return;
    case '-':
      token.kind = TokenKind::Minus;
      if (as.character == '-') { token.kind = TokenKind::DoubleMinus; NextCharacter(as); }
      return;
    case '#':
      token.kind = TokenKind::Complement;
      if (as.character == '=') { token.kind = TokenKind::NotEqual; NextCharacter(as); }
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

void StartLine(Assembler& as) {
  as.column = 0;
  as.compression = true;
  as.comparison = false;
  // Text lies in columns 1 to 60. The cell behind it is set to a blank, and column 0 is only the
  // starting point for the first NextCharacter.
  as.line[kLineColumns + 1] = ' ';
  NextCharacter(as);
}

void NextCharacter(Assembler& as) {
  if (as.column >= kLineColumns) {
    // Further calls change nothing: the column stays one past the text and the class stays End.
    as.column = kLineColumns + 1;
    as.character = ' ';
    as.charClass = CharClass::End;
    return;
  }
  ++as.column;
  as.character = as.line[as.column];
  as.charClass = Classify(as.character);
  CompressBlanks(as);
}

void NextToken(Assembler& as) {
  Token& token = as.token;
  // Noted before reading, so it marks where the token starts, not where it ends.
  token.column = as.column;
  switch (as.charClass) {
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
  // In column 1 there is no character before, so a blank stands in and ">" opens a number.
  if (as.character == '>' && OpensHexadecimal(as.column > 1 ? as.line[as.column - 1] : ' ')) {
    NextCharacter(as);
    ReadNumber(as, token, 16);
  } else if (as.character == '?') {
    NextCharacter(as);
    ReadNumber(as, token, 2);
  } else if (as.character == '\'') {
    ReadCharacterConstant(as, token);
  } else {
    ReadOperator(as, token);
  }
}

// A line that starts with a blank yields a separator first and so has no label. "LOOP  MOV" gives
// the label LOOP, one separator for both blanks, and leaves MOV as the current token.
void ScanFields(Assembler& as) {
  NextToken(as);
  as.hasLabel = as.token.kind == TokenKind::Symbol;
  as.labelConsumed = false;
  if (as.hasLabel) {
    as.label = as.token.name;
    NextToken(as);
  }
  if (as.token.kind == TokenKind::Separator) {
    NextToken(as);
  } else if (!as.definitionOpen) {
    RecordDiagnostic(as, kBlankMissing);
  }
}

bool IsSeparatorOrComma(const Assembler& as) {
  return as.token.kind == TokenKind::Separator || as.token.kind == TokenKind::Comma;
}

// Reports one syntax error however many tokens it skips. A comma inside quotes does not stop it,
// since the quoted text is read as one token.
void SkipToComma(Assembler& as) {
  if (IsSeparatorOrComma(as)) return;
  RecordDiagnostic(as, kSyntaxError);
  while (!IsSeparatorOrComma(as)) NextToken(as);
}

// Expects the token behind the previous operand. With "A,B" it moves from the comma to B and
// returns true; with "A," or "A" alone it reports the missing operand.
bool ExpectOperand(Assembler& as) {
  SkipToComma(as);
  if (as.token.kind == TokenKind::Separator) {
    RecordDiagnostic(as, kOperandMissing);
    return false;
  }
  NextToken(as);
  if (as.token.kind == TokenKind::Separator) {
    RecordDiagnostic(as, kOperandMissing);
    return false;
  }
  return true;
}

int ReadQuotedText(Assembler& as, Diagnostic unclosed, char* text, int capacity) {
  // Compression must be off before the opening quote is left, or a run of blanks right behind it
  // would shrink to one.
  as.compression = false;
  NextCharacter(as);
  int count = 0;
  for (;;) {
    if (as.charClass == CharClass::End) {
      RecordDiagnostic(as, unclosed);
      break;
    }
    if (as.character == '\'') {
      // 'IT''S' stores IT'S and counts 4. A quote in the last column has no partner and closes the
      // text.
      if (as.column < kLineColumns && as.line[as.column + 1] == '\'') {
        NextCharacter(as);  // two quotes stand for one
      } else {
        // Switched back on before leaving the quote, so that blanks behind it are again read as
        // one.
        as.compression = true;
        NextCharacter(as);
        break;
      }
    }
    if (count < capacity) text[count] = as.character;
    ++count;
    NextCharacter(as);
  }
  as.compression = true;
  return count;
}

// Appends to what the text already holds and ends at the first quote; doubled quotes are not
// joined here. An unclosed text runs to the end of the line, trailing blanks included.
void ReadUpToQuote(Assembler& as, std::string& text) {
  as.compression = false;
  NextCharacter(as);
  while (as.charClass != CharClass::End && as.character != '\'') {
    text += as.character;
    NextCharacter(as);
  }
  if (as.charClass == CharClass::End) RecordDiagnostic(as, kCloseQuoteMissing);
  as.compression = true;
  NextCharacter(as);
}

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
