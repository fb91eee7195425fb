// The object writer: tagged items packed into 80-column records, each closed by its checksum and
// the identification columns (module identifier and sequence number); the module header with the
// section, load and symbol items, and the trailer.
#include <cstring>

#include "assembler/assembler.h"

namespace quarn {
namespace {

// Closing a record takes six columns: the tag 7, four checksum digits and the F. Items ending at
// column 66 leave columns 67 to 72 for them, just short of the identification columns.
constexpr int kLastItemColumn = 66;

// The record is indexed from 0 but recordColumn counts from 1 and names the next free column. The
// checksum starts at 0 and has each character subtracted, so it is the negated sum of the
// characters modulo 65536.
void PutCharacter(Assembler& as, char c) {
  ObjectWriter& object = as.object;
  object.record[object.recordColumn - 1] = c;
  ++object.recordColumn;
  object.checksum = static_cast<std::uint16_t>(object.checksum - static_cast<unsigned char>(c));
}

// The high digit goes out first and leading zeros are kept, so a word takes exactly four columns;
// the lengths passed to Reserve count on that.
void PutWord(Assembler& as, std::uint16_t word) {
  for (int shift = 12; shift >= 0; shift -= 4) PutCharacter(as, kHexDigits[(word >> shift) & 15]);
}

// An item is never split between records.
void Reserve(Assembler& as, int length) {
  // An item of five characters at column 62 ends at 66 and stays (62 + 5 = 67); at column 63 it
  // would need 67, so the record is closed and the item starts the next one.
  if (as.object.recordColumn + length > kLastItemColumn + 1) CloseRecord(as);
}

// Columns 73 to 80: the identifier, with the sequence number written over its right end.
void PutIdentification(Assembler& as) {
  ObjectWriter& object = as.object;
  // Counting before writing gives the first record number 1, since the header sets the sequence to
  // 0.
  ++object.sequence;
  for (int i = 0; i < 8; ++i) object.record[72 + i] = as.module.identifier[i];
  unsigned number = object.sequence;
  int column = 79;
  do {
    // Digits are laid from column 80 leftwards over the identifier: sequence 12 turns "DEMO    "
    // into "DEMO  12", and a long identifier loses its last characters to the number.
    object.record[column--] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0 && column >= 72);
  object.record[80] = '\n';
  std::fwrite(object.record.data(), 1, 81, object.file.stream);
}

// The three tags stand for an absolute symbol, one in a program section and one in another
// section, in that order. Only the last form needs the section number after the name, so
// WriteObjectHeader must have numbered the sections first.
void WriteSymbolRecord(Assembler& as, const Symbol& symbol, const char* tags) {
  if (symbol.absolute) {
    WriteNamedItem(as, tags[0], symbol.value, symbol.name);
  } else if (SectionOf(as, symbol.section).kind == SectionKind::Program) {
    WriteNamedItem(as, tags[1], symbol.value, symbol.name);
  } else {
    WriteNamedItem(as, tags[2], symbol.value, symbol.name, {SectionOf(as, symbol.section).number});
  }
}

}  // namespace

void CloseRecord(Assembler& as) {
  ObjectWriter& object = as.object;
  // The tag 7 is part of the checksum, but the checksum's own digits and the F are not. A record
  // with no items would give 0 - 55, which is FFC9 in hexadecimal.
  object.checksum = static_cast<std::uint16_t>(object.checksum - '7');
  object.record[object.recordColumn - 1] = '7';
  std::uint16_t checksum = object.checksum;
  PutHex(&object.record[object.recordColumn], checksum, 4);
  object.record[object.recordColumn + 4] = 'F';
  // With recordColumn at its highest, 67, the F already stands in column 72 and this loop does
  // nothing.
  for (int column = object.recordColumn + 6; column <= 72; ++column)
    object.record[column - 1] = ' ';
  PutIdentification(as);
  object.checksum = 0;
  object.recordColumn = 1;
}

void WriteItem(Assembler& as, char tag, std::initializer_list<std::uint16_t> words) {
  if (as.debug.on) NoteObjectItem(as, tag, words);
  // Room is made for the tag and all the words before the first character is put, because
  // PutCharacter itself never checks for the end of the record.
  Reserve(as, 1 + 4 * static_cast<int>(words.size()));
  PutCharacter(as, tag);
  for (std::uint16_t word : words) PutWord(as, word);
}

void WriteNamedItem(Assembler& as, char tag, std::uint16_t word, const Name& name,
                    std::initializer_list<std::uint16_t> after) {
  // The name counts at its full stored size, padding blanks included, since the loop below writes
  // every character of it.
  Reserve(as, 1 + 4 + static_cast<int>(name.size()) + 4 * static_cast<int>(after.size()));
  PutCharacter(as, tag);
  PutWord(as, word);
  for (char c : name) PutCharacter(as, c);
  for (std::uint16_t number : after) PutWord(as, number);
}

void WriteObjectHeader(Assembler& as) {
  ObjectWriter& object = as.object;
  Module& module = as.module;
  object.checksum = 0;
  object.recordColumn = 1;
  object.sequence = 0;
  object.nextReference = 0;
  // No room is reserved here: the record has just been set to empty, and the tag, size and
  // identifier are its first characters.
  PutCharacter(as, 'K');
  PutWord(as, module.sections[0].size);
  for (char c : module.identifier) PutCharacter(as, c);
  std::uint16_t commons = 0;
  // Common sections are numbered from 1 in section order and the data section gets 0. These
  // numbers go into later symbol, data and load address items, so this loop has to come before all
  // of them.
  for (int index : module.sectionOrder) {
    Section& section = module.sections[index];
    if (section.kind == SectionKind::Data) {
      section.number = 0;
      WriteNamedItem(as, 'M', section.size, MakeName("$DATA"), {0});
    } else if (section.kind == SectionKind::Common) {
      section.number = ++commons;
      WriteNamedItem(as, 'M', section.size, section.name, {section.number});
    }
  }
  // The sizes can be cleared only now, after the K and M items have carried them out.
  for (Section& section : module.sections) section.size = 0;
  for (const Name& name : module.loads) WriteNamedItem(as, 'U', 0, name);
  for (int bucket = 0; bucket < kBuckets; ++bucket) {
    for (int i = module.symbols.buckets[bucket]; i >= 0; i = module.symbols.symbols[i].next) {
      Symbol& symbol = module.symbols.symbols[i];
      if (symbol.kind == SymbolKind::External) {
        WriteNamedItem(as, symbol.secondary ? 'V' : '4', 0, symbol.name);
        // Reference numbers run from 0 in the order in which the external items are written, so
        // the walk through the buckets and the numbering must stay in one loop.
        symbol.referenceNumber = object.nextReference++;
      } else if (symbol.kind == SymbolKind::Defined) {
        if (module.options[kOptionSymbolRecords]) WriteSymbolRecord(as, symbol, "HGJ");
        if (symbol.exported) WriteSymbolRecord(as, symbol, "65W");
        symbol.exported = false;
      }
    }
  }
  // The first word of the module then gets a load address item in front of it.
  object.loadAddressDue = true;
}

// The tag tells how the word is to be relocated. The value is cut to 16 bits, so -1 goes out as
// FFFF. A byte held by WriteByte is not flushed here; FlushByte has to run first if that byte is
// to precede the word.
void WriteDataWord(Assembler& as, const Value& value) {
  if (!as.object.enabled) return;
  auto word = static_cast<std::uint16_t>(value.value);
  switch (value.relocation) {
    case Relocation::Absolute:
      WriteItem(as, 'B', {word});
      return;
    case Relocation::External:
      // For an external value the section field goes into the item as it is, ahead of the word,
      // and is not looked up as a section.
      WriteItem(as, 'E', {static_cast<std::uint16_t>(value.section), word});
      return;
    case Relocation::Relocatable:
      break;
  }
  const Section& section = SectionOf(as, value.section);
  switch (section.kind) {
    case SectionKind::Program: WriteItem(as, 'C', {word}); return;
    case SectionKind::Data: WriteItem(as, 'T', {word}); return;
    case SectionKind::Common: WriteItem(as, 'N', {word, section.number}); return;
  }
}

// This follows the cases of WriteDataWord but adds the mask to each relocated form. An absolute
// field leaves nothing to relocate, so the plain B item without a mask is enough.
void WriteFieldWord(Assembler& as, std::uint16_t word, const Value& field, std::uint16_t mask) {
  if (!as.object.enabled) return;
  switch (field.relocation) {
    case Relocation::Absolute:
      WriteItem(as, 'B', {word});
      return;
    case Relocation::External:
      WriteItem(as, '!', {static_cast<std::uint16_t>(field.section), word, mask});
      return;
    case Relocation::Relocatable:
      break;
  }
  const Section& section = SectionOf(as, field.section);
  switch (section.kind) {
    case SectionKind::Program: WriteItem(as, '%', {word, mask}); return;
    case SectionKind::Data: WriteItem(as, '#', {word, mask}); return;
    case SectionKind::Common: WriteItem(as, '&', {word, section.number, mask}); return;
  }
}

void WriteByte(Assembler& as, std::uint8_t byte) {
  ObjectWriter& object = as.object;
  if (!object.enabled) return;
  // Bytes go out in pairs, the first as the high half: 12 is held, and a following 34 writes the
  // word 1234 (hexadecimal).
  if (object.bytePending) {
    object.bytePending = false;
    WriteItem(as, 'B', {static_cast<std::uint16_t>(object.pendingByte << 8 | byte)});
  } else {
    object.pendingByte = byte;
    object.bytePending = true;
  }
}

void FlushByte(Assembler& as) {
  ObjectWriter& object = as.object;
  if (!object.bytePending) return;
  object.bytePending = false;
  // A lone byte becomes the high half of a word whose low half is zero: 12 goes out as 1200.
  WriteItem(as, 'B', {static_cast<std::uint16_t>(object.pendingByte << 8)});
}

void WriteLoadAddressIfDue(Assembler& as) {
  ObjectWriter& object = as.object;
  // While output is disabled the address stays due, so it is written once output is enabled again.
  if (!object.enabled || !object.loadAddressDue) return;
  object.loadAddressDue = false;
  // Absolute mode is tested first, because the current section plays no part in that item.
  if (as.absoluteMode) {
    WriteItem(as, '9', {as.location});
    return;
  }
  const Section& section = SectionOf(as, as.currentSection);
  switch (section.kind) {
    case SectionKind::Program: WriteItem(as, 'A', {as.location}); return;
    case SectionKind::Data: WriteItem(as, 'S', {as.location}); return;
    case SectionKind::Common: WriteItem(as, 'P', {as.location, section.number}); return;
  }
}

void MakeLoadAddressDue(Assembler& as) {
  // The held byte belongs to the old location, so it must be written before a new load address can
  // be.
  FlushByte(as);
  as.object.loadAddressDue = true;
}

void WriteEndOfModule(Assembler& as) {
  // The flush comes before the close, so that an odd last byte still gets into the module's last
  // record.
  FlushByte(as);
  CloseRecord(as);
  std::string line = ":      ";
  line.append(as.module.identifier.data(), 8);
  line += "  ";
  line.append(as.date.data(), 8);
  line += "  ";
  line.append(as.time.data(), 8);
  line += "    ";
  line += kAssemblerCreator;
  // The trailer is copied straight into the record, past PutCharacter, and carries no checksum.
  // The text before the creator fills 39 columns, which leaves 33 for the creator before the
  // identification columns begin.
  std::memcpy(as.object.record.data(), line.data(), line.size());
  for (std::size_t column = line.size(); column < 72; ++column) as.object.record[column] = ' ';
  PutIdentification(as);
}

}  // namespace quarn
