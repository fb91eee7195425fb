// The directives: sections and origins, reservations, equates, data and text, the module's names
// (IDT, TITL, DEF, REF, SREF, LOAD), listing controls, OPTION, COPY, MLIB and END. One handler per
// directive serves both passes: diagnostics are recorded only in pass 2, and object records and
// listing lines are written only there.
#include <algorithm>

#include "assembler/assembler.h"

namespace quarn {
namespace {

// CSEG without a usable name selects the common called $BLANK, so a quoted '$BLANK' reaches the
// same section. A common called $DATA is never made, because SelectSection turns that request into
// the data section.
const Name kBlankCommon = MakeName("$BLANK");
const Name kDataName = MakeName("$DATA");

// For directives read as tokens: once the operands are taken, the current token has to be the
// separator that ends the field.
void CheckTrailing(Assembler& as) {
  if (as.statement.token.kind != TokenKind::Separator) RecordDiagnostic(as, kTrailingOperands);
}

// The raw-text directives look at the characters after their operand's closing quote.
void CheckTrailingCharacters(Assembler& as) {
  if (as.statement.charClass != CharClass::Blank && as.statement.charClass != CharClass::End)
    RecordDiagnostic(as, kTrailingOperands);
}

void SetForm(Assembler& as, ValueForm form) { as.statement.form = form; }

// Pass 2 starts writing afresh wherever the location state changed.
void RestartObjectOutput(Assembler& as) {
  // Pass 1 only tracks locations. In pass 2 this also ends the silence that DORG imposes, since it
  // turns object output back on.
  if (!IsPass2(as)) return;
  as.object.enabled = true;
  MakeLoadAddressDue(as);
}

// A quoted operand of fixed width: the text up to the next quote, no doubling, blanks kept.
bool ReadQuotedField(Assembler& as, std::size_t width, std::string& text) {
  // The result is false only when the opening quote is missing. A truncated or empty text still
  // returns true, so a caller that cannot use an empty text must test for it.
  text.clear();
  if (as.statement.character != '\'') {
    bool atEnd = as.statement.charClass == CharClass::End;
    RecordDiagnostic(as, atEnd ? kStringRequired : kOpenQuoteMissing);
    return false;
  }
  ReadUpToQuote(as, text);
  if (text.size() > width) {
    // With a width of 8, 'ABCDEFGHIJ' is reported and goes on as ABCDEFGH.
    RecordDiagnostic(as, kStringTruncated);
    text.resize(width);
  } else if (text.empty()) {
    RecordDiagnostic(as, kNullString);
  }
  CheckTrailingCharacters(as);
  return true;
}

// Program and data sections are matched by kind alone and their name is ignored, which is why
// callers can pass an empty Name for the program section. Commons must match by name too. The
// result is -1 when there is no such section.
int FindSection(const Module& module, SectionKind kind, const Name& name) {
  for (int i = 0; i < static_cast<int>(module.sections.size()); ++i) {
    const Section& section = module.sections[i];
    if (section.kind == kind && (kind != SectionKind::Common || section.name == name)) return i;
  }
  return -1;
}

// The section list keeps program, data, blank common, then named commons in order of appearance.
int CreateSection(Module& module, SectionKind kind, const Name& name) {
  // Sections are only appended here, so an index already held by a symbol or by currentSection
  // stays valid. The order that the list comment describes is kept apart, in sectionOrder.
  module.sections.push_back({kind, name, 0, 0});
  int index = static_cast<int>(module.sections.size()) - 1;
  auto position = module.sectionOrder.end();
  if (kind == SectionKind::Data) {
    // This relies on the program section already standing first in sectionOrder; on an empty list
    // begin() + 1 would be out of range.
    position = module.sectionOrder.begin() + 1;
  } else if (name == kBlankCommon) {
    // Blank common goes before the first common in the list, or at the end when there is none:
    // program, data, A becomes program, data, $BLANK, A. The new index is not in the list yet, so
    // the search cannot find the new section itself.
    position = std::find_if(module.sectionOrder.begin(), module.sectionOrder.end(), [&](int i) {
      return module.sections[i].kind == SectionKind::Common;
    });
  }
  module.sectionOrder.insert(position, index);
  return index;
}

// AORG, RORG and DORG share one pattern: check the operand, save the high water of the place being
// left, then change mode, section and location. A rejected operand returns before the location
// state changes, so assembly goes on where it was.
void Origin(Assembler& as, Directive directive) {
  SetForm(as, ValueForm::Location);
  bool empty = as.statement.token.kind == TokenKind::Separator;
  if (directive == Directive::AORG) {
    // Raised before it is read, so that an AORG without an operand also counts the absolute words
    // just assembled. After AORG 256 and two data words, a bare AORG stays at 258 and does not
    // fall back to an older mark.
    UpdateHighWater(as);
    std::uint16_t target = as.absoluteHighWater;
    if (!empty) {
      Value value = EvaluateExpression(as);
      CheckTrailing(as);
      if (value.relocation != Relocation::Absolute || !value.defined) {
        RecordDiagnostic(as, kAbsoluteValueRequired);
        return;
      }
      target = static_cast<std::uint16_t>(value.value);
    }
    as.location = target;
    as.absoluteMode = true;
    RestartObjectOutput(as);
    return;
  }
  if (directive == Directive::RORG) {
    if (empty) {
      // The high water has to be saved while absoluteMode still describes the old location; after
      // the next line an absolute address would be taken for the size of the section.
      UpdateHighWater(as);
      as.absoluteMode = false;
      // currentSection is kept during absolute mode, so a bare RORG returns to the section that
      // was current before AORG, at the end of what it has used so far.
      as.location = as.module.sections[as.currentSection].size;
      RestartObjectOutput(as);
      return;
    }
    Value value = EvaluateExpression(as);
    CheckTrailing(as);
    // A relocatable operand must belong to the current section: RORG moves within a section and
    // does not switch to another.
    if (!value.defined || (value.relocation == Relocation::Relocatable &&
                           value.section != as.currentSection)) {
      RecordDiagnostic(as, kInvalidExpression);
      return;
    }
    UpdateHighWater(as);
    if (as.absoluteMode) {
      as.absoluteMode = false;
      // A plain number names no section, so leaving absolute mode with one selects section 0. A
      // relocatable operand has already been checked against currentSection, which then stays.
      if (value.relocation == Relocation::Absolute) as.currentSection = 0;
    }
    as.location = static_cast<std::uint16_t>(value.value);
    RestartObjectOutput(as);
    return;
  }
  // DORG: labels and locations go on, but nothing reaches the object file.
  if (empty) {
    RecordDiagnostic(as, kInvalidExpression);
    return;
  }
  Value value = EvaluateExpression(as);
  CheckTrailing(as);
  if (!value.defined || value.relocation == Relocation::External) {
    RecordDiagnostic(as, kInvalidExpression);
    return;
  }
  UpdateHighWater(as);
  // The flush comes before object.enabled is cleared below, so it runs under the output state that
  // the preceding lines were assembled with.
  if (IsPass2(as)) FlushByte(as);
  as.absoluteMode = value.relocation == Relocation::Absolute;
  // Unlike RORG, DORG accepts a relocatable value from another section and makes that section
  // current.
  if (value.relocation == Relocation::Relocatable) as.currentSection = value.section;
  as.location = static_cast<std::uint16_t>(value.value);
  as.object.enabled = false;
  // A load address still due from earlier lines is dropped along with the output. AORG, RORG or a
  // section directive turns output on again and asks for a new one.
  as.object.loadAddressDue = false;
}

// BSS gives its label the first reserved word and BES the word after the block. At location 16
// with size 4 the label is 16 for BSS and 20 for BES, and both leave the location at 20.
void Reserve(Assembler& as, Directive directive) {
  std::int32_t size = 0;
  if (as.statement.token.kind == TokenKind::Separator) {
    RecordDiagnostic(as, kInvalidExpression);
  } else {
    Value value = EvaluateExpression(as);
    CheckTrailing(as);
    // The sum is taken in 64 bits so that a large operand cannot wrap past the test. From location
    // 65000 a size of 535 reaches 65535 and is accepted, while 536 is refused. After an error size
    // stays 0, and the label is still defined.
    if (value.relocation != Relocation::Absolute || !value.defined || value.value < 0 ||
        as.location + static_cast<std::int64_t>(value.value) > 0xFFFF) {
      RecordDiagnostic(as, kInvalidExpression);
    } else {
      size = value.value;
    }
  }
  if (directive == Directive::BES) as.location = static_cast<std::uint16_t>(as.location + size);
  DefineLabel(as);
  std::uint16_t shown = as.location;
  if (directive == Directive::BSS) as.location = static_cast<std::uint16_t>(as.location + size);
  if (!IsPass2(as)) return;
  ListLineIfWanted(as, ValueForm::Location, shown, Value{});
  // The reserved words are not written, so the next word is no longer next to the last one and
  // needs its own load address. A size of 0 leaves no gap.
  if (size != 0) MakeLoadAddressDue(as);
}

// Pass 1 stores the operand's value in the label's symbol. Pass 2 evaluates the operand again and
// compares it with what was stored, so it reports a difference and does not overwrite the value.
void Equate(Assembler& as, Directive) {
  Statement& statement = as.statement;
  bool empty = statement.token.kind == TokenKind::Separator;
  Value value;
  value.defined = false;
  if (!empty) value = EvaluateExpression(as);
  CheckTrailing(as);
  // Set in both passes, since the label takes the operand's value here and not the current
  // location.
  statement.labelConsumed = true;
  SymbolTable& table = as.module.symbols;
  // Only the low 16 bits are kept: -1 becomes 65535, and 65536 becomes 0 and is reported as
  // truncated in pass 2.
  auto word = static_cast<std::uint16_t>(value.value);
  bool absolute = value.relocation != Relocation::Relocatable;
  if (!IsPass2(as)) {
    if (!statement.hasLabel) return;
    Symbol& symbol = table.symbols[FindOrInsertSymbol(table, statement.label)];
    // An external or predefined symbol keeps its meaning. Pass 2 finds that its kind is not
    // Defined and reports the line there.
    if (symbol.kind == SymbolKind::External || symbol.kind == SymbolKind::Predefined) return;
    symbol.kind = SymbolKind::Defined;
    symbol.value = word;
    symbol.absolute = absolute;
    symbol.section = absolute ? 0 : value.section;
    // Taken from the full value, because the stored word cannot tell the cases apart: 65535 and -1
    // both store 65535, but only the first is marked unsigned.
    symbol.isUnsigned = value.value >= 0;
    return;
  }
  SetForm(as, ValueForm::Value);
  statement.value = value;
  if (!statement.hasLabel) RecordDiagnostic(as, kLabelRequired);
  if (empty) {
    RecordDiagnostic(as, kOperandMissing);
  } else {
    if (value.value < -32768 || value.value > 65535) RecordDiagnostic(as, kValueTruncated);
    if (!value.defined) RecordDiagnostic(as, kInvalidExpression);
  }
  if (!statement.hasLabel) return;
  int index = LookUpSymbol(as, statement.label, true);
  Symbol& symbol = table.symbols[index];
  if (symbol.kind != SymbolKind::Defined) {
    RecordDiagnostic(as, kInvalidExpression);
    return;
  }
  // A repeated EQU with a different value shows up here: pass 1 leaves the last value, so with 1
  // and then 2 the first line disagrees in pass 2. The section is compared for relocatable values
  // only, since absolute symbols always store section 0.
  if (symbol.value != word || symbol.absolute != absolute ||
      (!absolute && symbol.section != value.section))
    RecordDiagnostic(as, kPassConflict);
  symbol.definedInPass2 = true;
  // The true marks the definition as an equate, so that the debug file lists the symbol as Equ and
  // not as a label.
  if (as.debug.on) NoteDefinition(as, index, true);
}

// Each operand takes one word even when it is empty or in error, so DATA 1,,3 moves the location
// by three. Both passes must count the same number of words, or the labels that follow would
// differ between them.
void Data(Assembler& as, Directive) {
  Statement& statement = as.statement;
  // Every operand may be empty, so a 60-column line holds at most one word per column.
  std::array<Value, kLineColumns + 1> values;
  int count = 0;
  // The load address and the label both belong to the first word, so they are dealt with before
  // the location moves on.
  if (IsPass2(as)) WriteLoadAddressIfDue(as);
  DefineLabel(as);
  for (;;) {
    Value value;
    if (IsSeparatorOrComma(as)) {
      RecordDiagnostic(as, kOperandMissing);
    } else {
      value = EvaluateExpression(as);
      if (value.value < -32768 || value.value > 65535) RecordDiagnostic(as, kValueTruncated);
    }
    if (count < static_cast<int>(values.size())) values[count++] = value;
    // Whatever an operand in error leaves unread is passed over here, so the next operand starts
    // cleanly after its comma.
    SkipToComma(as);
    if (statement.token.kind != TokenKind::Comma) break;
    NextToken(as);
  }
  std::uint16_t start = as.location;
  as.location = static_cast<std::uint16_t>(as.location + count);
  if (!IsPass2(as)) return;
  for (int i = 0; i < count; ++i) WriteDataWord(as, values[i]);
  // A line with diagnostics is listed even while listing is off. The loop above stores at least
  // one value, so values[0] is always there.
  if (as.listing.enabled || statement.diagnosticCount > 0) {
    ListLine(as, true, ValueForm::LocationWord, start, values[0]);
    if (!as.module.options[kOptionFirstDataWord])
      for (int i = 1; i < count; ++i)
        ListLine(as, false, ValueForm::LocationWord, static_cast<std::uint16_t>(start + i), values[i]);
  }
  // The lines have been dealt with here, one per word where wanted, so the statement is marked as
  // having done its own listing.
  statement.selfListed = true;
}

// The text is packed two characters to a word and padded with a blank when the count is odd. A
// minus sign before the quote replaces the last byte by its two's complement.
void Text(Assembler& as, Directive) {
  Statement& statement = as.statement;
  bool negative = false;
  if (statement.character == '-') {
    negative = true;
    NextCharacter(as);
  }
  std::string bytes;
  if (statement.character != '\'') {
    bool atEnd = statement.charClass == CharClass::End;
    RecordDiagnostic(as, atEnd ? kStringRequired : kOpenQuoteMissing);
  } else {
    // A 60-column line holds fewer characters than this between its quotes.
    char text[kLineColumns];
    int count = ReadQuotedText(as, kCloseQuoteMissing, text, kLineColumns);
    // The count is limited to the size of the buffer before it is used as a length.
    bytes.assign(text, static_cast<std::size_t>(std::min(count, kLineColumns)));
    if (bytes.empty()) RecordDiagnostic(as, kNullString);
    CheckTrailingCharacters(as);
  }
  std::size_t characters = bytes.size();
  if (bytes.size() % 2 != 0) bytes += ' ';
  // The padding comes first, so with an odd count the added blank is the byte negated: -'AB' gives
  // 65, 190 and -'A' gives 65, 224. A zero byte is kept apart because 256 - 0 does not fit in a
  // byte.
  if (negative && !bytes.empty()) {
    auto last = static_cast<unsigned char>(bytes.back());
    bytes.back() = static_cast<char>(last == 0 ? 0 : 256 - last);
  }
  std::uint16_t start = as.location;
  // Rounded up from the count before padding: three characters take two words, and a missing or
  // empty string takes none.
  auto words = static_cast<std::uint16_t>((characters + 1) / 2);
  if (IsPass2(as)) WriteLoadAddressIfDue(as);
  DefineLabel(as);
  as.location = static_cast<std::uint16_t>(as.location + words);
  if (!IsPass2(as)) return;
  for (char byte : bytes) WriteByte(as, static_cast<std::uint8_t>(byte));
  if (as.listing.enabled || statement.diagnosticCount > 0) {
    auto byteValue = [&](std::size_t i) {
      Value value;
      value.value = static_cast<unsigned char>(bytes[i]);
      return value;
    };
    // With this option only the first byte is shown, on the source line itself. Otherwise the
    // source line comes alone, followed by a line for each byte, padding included. Bytes 0 and 1
    // show the start location, bytes 2 and 3 the next one.
    if (as.module.options[kOptionOneTextLine]) {
      ListLine(as, true, bytes.empty() ? ValueForm::None : ValueForm::LocationByte, start,
               bytes.empty() ? Value{} : byteValue(0));
    } else {
      ListLine(as, true, ValueForm::None, start, Value{});
      for (std::size_t i = 0; i < bytes.size(); ++i)
        ListLine(as, false, ValueForm::LocationByte, static_cast<std::uint16_t>(start + i / 2),
                 byteValue(i));
    }
  }
  statement.selfListed = true;
}

void Identify(Assembler& as, Directive) {
  SetForm(as, ValueForm::None);
  std::string text;
  // Pass 2 still reads the operand, because its diagnostics are recorded only then, but the name
  // is stored in pass 1 alone.
  if (!ReadQuotedField(as, 8, text) || text.empty() || IsPass2(as)) return;
  // The first IDT of a module wins.
  if (as.module.identifier != kNoIdentifier) return;
  as.module.identifier.fill(' ');
  std::copy(text.begin(), text.end(), as.module.identifier.begin());
}

void Title(Assembler& as, Directive) {
  as.statement.listThisLine = false;
  SetForm(as, ValueForm::Location);
  std::string text;
  // The subtitle is set in pass 2 only, where the listing is written. Each TITL replaces the one
  // before it, unlike IDT.
  if (!ReadQuotedField(as, 50, text) || !IsPass2(as)) return;
  as.listing.subtitle.fill(' ');
  std::copy(text.begin(), text.end(), as.listing.subtitle.begin());
}

// A section is selected whatever the operand holds: a missing, unquoted or empty name gives blank
// common. Names are cut to six characters, so two that agree in the first six share one section.
void CommonSection(Assembler& as, Directive) {
  SetForm(as, ValueForm::Location);
  Name name = kBlankCommon;
  if (as.statement.character == '\'') {
    std::string text;
    ReadQuotedField(as, 6, text);
    if (!text.empty()) name = MakeName(text);
  } else if (as.statement.charClass != CharClass::End) {
    RecordDiagnostic(as, kStringRequired);
  }
  SelectSection(as, SectionKind::Common, name);
}

void EndSection(Assembler& as, Directive directive) {
  SetForm(as, ValueForm::Location);
  // The label has to be defined before SelectSection moves the location, so that it marks the end
  // of the section being closed.
  DefineLabel(as);
  if (IsPass2(as)) {
    if (as.absoluteMode) {
      RecordDiagnostic(as, kInvalidAbsoluteDirective);
    } else {
      switch (as.module.sections[as.currentSection].kind) {
        case SectionKind::Program:
          // The section closed is the current one, whichever end directive was written; a mismatch
          // is only reported. Assembly then goes on at the end of the program section.
          if (directive != Directive::PEND) RecordDiagnostic(as, kPendAssumed);
          break;
        case SectionKind::Data:
          if (directive != Directive::DEND) RecordDiagnostic(as, kDendAssumed);
          break;
        case SectionKind::Common:
          if (directive != Directive::CEND) RecordDiagnostic(as, kCendAssumed);
          break;
      }
    }
  }
  SelectSection(as, SectionKind::Program, Name{});
}

// DEF, REF, SREF and LOAD: symbols separated by commas.
void NameList(Assembler& as, Directive directive) {
  Statement& statement = as.statement;
  for (;;) {
    if (statement.token.kind == TokenKind::Symbol) {
      if (directive == Directive::LOAD) {
        // Each name goes to the front, so LOAD A,B leaves B before A. Adding them in pass 1 alone
        // keeps pass 2 from entering them twice.
        if (!IsPass2(as)) as.module.loads.insert(as.module.loads.begin(), statement.token.name);
      } else {
        DeclareSymbol(as, directive, statement.token.name);
      }
    } else {
      RecordDiagnostic(as, kSymbolRequired);
      if (statement.token.kind == TokenKind::Separator) return;
    }
    NextToken(as);
    if (statement.token.kind == TokenKind::Separator) return;
    if (statement.token.kind != TokenKind::Comma) {
      // After the report the rest of this operand is skipped up to the next comma, so in DEF A+B,C
      // both A and C are declared.
      RecordDiagnostic(as, kCommaMissing);
      while (!IsSeparatorOrComma(as)) NextToken(as);
      if (statement.token.kind == TokenKind::Separator) return;
    }
    NextToken(as);
  }
}

void Options(Assembler& as, Directive) {
  Statement& statement = as.statement;
  // Pass 2 starts from the flags pass 1 collected over the whole module and only checks the words:
  // setting them again here would make them differ above and below this line.
  std::array<bool, 6> pass2Copy = as.module.options;
  std::array<bool, 6>& options = IsPass2(as) ? pass2Copy : as.module.options;
  for (;;) {
    if (statement.token.kind == TokenKind::Symbol) {
      // Only the first letter of the word counts, so different words with the same initial set the
      // same flag.
      switch (statement.token.name[0]) {
        case 'N': options[kOptionNoListing] = true; break;
        case 'S': options[kOptionSymbolRecords] = true; break;
        case 'X': options[kOptionCrossReference] = true; break;
        case 'D': options[kOptionFirstDataWord] = true; break;
        case 'T': options[kOptionOneTextLine] = true; break;
        case 'B': options[kOptionSpareLimit] = true; break;
        case 'F':
          // F undoes D, T and B, and the words act from left to right: D,F leaves the flag off and
          // F,D leaves it on.
          options[kOptionFirstDataWord] = options[kOptionOneTextLine] = false;
          options[kOptionSpareLimit] = false;
          break;
        default: RecordDiagnostic(as, kInvalidOption); break;
      }
    } else {
      RecordDiagnostic(as, kSymbolRequired);
      if (statement.token.kind == TokenKind::Separator) return;
    }
    NextToken(as);
    if (statement.token.kind != TokenKind::Comma) break;
    NextToken(as);
  }
  CheckTrailing(as);
}

void End(Assembler& as, Directive) {
  as.endSeen = true;
  // Done before the entry item is written, so that a text byte still waiting goes out ahead of it.
  if (IsPass2(as)) FlushByte(as);
  if (as.statement.token.kind != TokenKind::Symbol) {
    CheckTrailing(as);
    return;
  }
  int index = LookUpSymbol(as, as.statement.token.name, false);
  NextToken(as);
  CheckTrailing(as);
  if (!IsPass2(as)) return;
  const Symbol& symbol = as.module.symbols.symbols[index];
  if (symbol.kind == SymbolKind::Undefined) {
    RecordDiagnostic(as, kUndefinedSymbol);
  } else if (symbol.kind != SymbolKind::Defined) {
    RecordDiagnostic(as, kInvalidRelocationType);
  } else if (symbol.absolute) {
    // The entry point has tag 1 for an absolute address and tag 2 for one in the program section.
    // A symbol in a data or common section has no entry form here and is reported.
    WriteItem(as, '1', {symbol.value});
  } else if (as.module.sections[symbol.section].kind == SectionKind::Program) {
    WriteItem(as, '2', {symbol.value});
  } else {
    RecordDiagnostic(as, kInvalidRelocationType);
  }
}

void Copy(Assembler& as, Directive) {
  Statement& statement = as.statement;
  constexpr std::size_t kLongestName = 59;
  std::string name;
  while (statement.charClass != CharClass::Blank && statement.charClass != CharClass::End) {
    // Characters past the limit are read but dropped, so the scan still stops at the end of the
    // name.
    if (name.size() < kLongestName) name += statement.character;
    NextCharacter(as);
  }
  if (name.empty()) {
    RecordDiagnostic(as, kCopyFilenameMissing);
    return;
  }
  // A copied file is read from after the line; a second COPY before then, which only a macro
  // expansion can give, would take the level the first one holds.
  if (as.copyPending || as.level + 1 >= kSourceLevels ||
      !OpenSourceLevel(as, as.level + 1, name)) {
    // The level is checked before the open is tried, so nothing is opened past the last of the
    // kSourceLevels levels. A failed open and a full stack give the same diagnostic.
    RecordDiagnostic(as, kCopyOpenError);
    return;
  }
  // A file that copies itself, directly or through others, would be read again at every level
  // and, with more than one COPY, exponentially often: it is refused at once.
  if (IsAlreadyOpen(as, as.level + 1)) {
    // The file was opened just to be compared with those below it, so it has to be closed again
    // here.
    CloseSourceLevel(as, as.level + 1);
    RecordDiagnostic(as, kCopyOpenError);
    return;
  }
  // as.level is not changed here: the new file waits one level up until the current line is
  // finished.
  as.copyPending = true;
}

void Library(Assembler& as, Directive) {
  Statement& statement = as.statement;
  SetForm(as, ValueForm::Location);
  if (statement.character != '\'') {
    RecordDiagnostic(as, kSyntaxError);
    return;
  }
  std::string prefix;
  ReadUpToQuote(as, prefix);
  if (statement.charClass != CharClass::Blank && statement.charClass != CharClass::End) {
    // A malformed operand declares no library, whereas the directives that use ReadQuotedField
    // carry on after trailing characters.
    RecordDiagnostic(as, kTrailingOperands);
    return;
  }
  DeclareLibrary(as, prefix);
}

void DataSection(Assembler& as, Directive) {
  SetForm(as, ValueForm::Location);
  SelectSection(as, SectionKind::Data, kDataName);
}

void ProgramSection(Assembler& as, Directive) {
  SetForm(as, ValueForm::Location);
  SelectSection(as, SectionKind::Program, Name{});
}

void ListingControl(Assembler& as, Directive directive) {
  as.statement.listThisLine = false;
  SetForm(as, ValueForm::Location);
  if (!IsPass2(as)) return;
  // LIST cannot override the no-listing option. Pass 2 starts with the options of the whole
  // module, so an OPTION further down also holds here.
  if (directive == Directive::LIST) as.listing.enabled = !as.module.options[kOptionNoListing];
  if (directive == Directive::UNL) as.listing.enabled = false;
  if (directive == Directive::PAGE) as.listing.pageLines = 100;
}

void Load(Assembler& as, Directive directive) {
  SetForm(as, ValueForm::Location);
  NameList(as, directive);
}

// Raw-text directives read their operand field character by character from its first
// character; the others take it as tokens.
enum class OperandReading : std::uint8_t { Characters, Tokens };

// The operands field tells ProcessDirective whether to read the first token before it calls the
// handler. A handler that works on statement.character needs Characters, or the start of its text
// would already be consumed.
struct DirectiveRow {
  std::string_view name;
  Directive directive;
  OperandReading operands;
  void (*handler)(Assembler& as, Directive directive);
};

using enum OperandReading;

// In the order of Directive, which is the order of insertion: it decides the chain order, and so
// which name a lookup meets first.
constexpr DirectiveRow kDirectives[] = {
    {"AORG", Directive::AORG, Tokens, Origin},
    {"RORG", Directive::RORG, Tokens, Origin},
    {"DORG", Directive::DORG, Tokens, Origin},
    {"BSS", Directive::BSS, Tokens, Reserve},
    {"BES", Directive::BES, Tokens, Reserve},
    {"DSEG", Directive::DSEG, Tokens, DataSection},
    {"DEND", Directive::DEND, Tokens, EndSection},
    {"CSEG", Directive::CSEG, Characters, CommonSection},
    {"CEND", Directive::CEND, Tokens, EndSection},
    {"PSEG", Directive::PSEG, Tokens, ProgramSection},
    {"PEND", Directive::PEND, Tokens, EndSection},
    {"TITL", Directive::TITL, Characters, Title},
    {"IDT", Directive::IDT, Characters, Identify},
    {"LIST", Directive::LIST, Tokens, ListingControl},
    {"UNL", Directive::UNL, Tokens, ListingControl},
    {"PAGE", Directive::PAGE, Tokens, ListingControl},
    {"DATA", Directive::DATA, Tokens, Data},
    {"TEXT", Directive::TEXT, Characters, Text},
    {"EQU", Directive::EQU, Tokens, Equate},
    {"DEF", Directive::DEF, Tokens, NameList},
    {"REF", Directive::REF, Tokens, NameList},
    {"SREF", Directive::SREF, Tokens, NameList},
    {"LOAD", Directive::LOAD, Tokens, Load},
    {"END", Directive::END, Tokens, End},
    {"COPY", Directive::COPY, Characters, Copy},
    {"OPTION", Directive::OPTION, Tokens, Options},
    {"MLIB", Directive::MLIB, Characters, Library},
};

// The table is indexed directly by the Directive value, so a row out of place would run the wrong
// handler and give the wrong name.
static_assert(InEnumOrder(kDirectives, &DirectiveRow::directive, kDirectiveCount),
              "one row per directive, in the order of Directive");

}  // namespace

// Call this before changing location, absoluteMode or currentSection, since it credits the
// location to the place they describe. Taking the maximum keeps the size when an origin moves
// back: with size 20, RORG 4 and one data word reach 5, and the size stays 20.
void UpdateHighWater(Assembler& as) {
  if (as.absoluteMode) {
    as.absoluteHighWater = std::max(as.absoluteHighWater, as.location);
  } else {
    Section& section = as.module.sections[as.currentSection];
    section.size = std::max(section.size, as.location);
  }
}

// Makes the section current, creating it at first use, and goes on at its end. It also leaves
// absolute mode and ends a DORG.
int SelectSection(Assembler& as, SectionKind kind, const Name& name) {
  if (kind == SectionKind::Common && name == kDataName) {
    RecordDiagnostic(as, kDsegAssumed);
    kind = SectionKind::Data;
  }
  Module& module = as.module;
  int index = FindSection(module, kind, name);
  if (index < 0) {
    index = CreateSection(module, kind, name);
    // Pass 1 has already met the module's sections, so one that first appears in pass 2 means that
    // the passes disagree.
    if (IsPass2(as)) RecordDiagnostic(as, kPassConflict);
  }
  // This must come before the comparison below, which reads the size. Selecting the current
  // section again at its end, say location 10 with size 10, then counts as no change and asks for
  // no new load address; after RORG 4 it does count.
  UpdateHighWater(as);
  bool changed = index != as.currentSection || as.absoluteMode ||
                 as.location != module.sections[index].size || !as.object.enabled;
  as.currentSection = index;
  as.location = module.sections[index].size;
  as.absoluteMode = false;
  if (changed) RestartObjectOutput(as);
  // RestartObjectOutput does nothing in pass 1, so the flag that DORG cleared in that pass is set
  // again here.
  as.object.enabled = true;
  return index;
}

void ProcessDirective(Assembler& as, Directive directive) {
  const DirectiveRow& row = kDirectives[static_cast<int>(directive)];
  // The operand field starts after one blank; raw-text directives read it character by character.
  if (as.statement.charClass == CharClass::Blank) {
    NextToken(as);
  } else if (as.statement.charClass != CharClass::End) {
    // A missing blank is only reported; the handler still runs, so the directive has its effect in
    // both passes.
    RecordDiagnostic(as, kBlankMissing);
  }
  // The step above moved past the blank; this one reads the first operand, or the separator when
  // the field is empty. Raw-text handlers start with statement.character on the first character of
  // the field.
  if (row.operands == OperandReading::Tokens) NextToken(as);
  row.handler(as, directive);
}

std::string_view DirectiveName(Directive directive) {
  return kDirectives[static_cast<int>(directive)].name;
}

}  // namespace quarn
