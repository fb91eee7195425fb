// Reading object modules: one row per record tag with its fields and its handler. What a module
// contributes to the load file goes into its segment's streams, already offset by the module's
// place; the same table gives the length of every stream item that pass 2 reads back.
#include <algorithm>
#include <array>
#include <cstring>

#include "linker/object_reader.h"
#include "linker/stream_items.h"
#include "platform/number_text.h"

namespace quarn {

namespace {

// One of these lives for exactly one module, from its header to its end; ReadOneModule creates it
// fresh, so reference and common numbers mean nothing outside the module that declared them.
struct ModuleState {
  bool raw = false;
  bool extended = false;
  bool named = false;
  int segment = -1;
  int programSection = -1, dataSection = -1;
  // These are 16-bit and wrap. `origin` is where the module starts in its program section, and
  // `shift` is how far AlignProgram has moved it since its header item was written.
  std::uint16_t origin = 0, length = 0, shift = 0;
  std::uint16_t dataOrigin = 0, dataLength = 0;
  int alignment = 0;           // from an "L" record, applied at the next "A" or "S"
  bool toData = false;         // the data stream receives the items
  int targetSection = -1;
  // Symbol indexes in the order of the reference records. An item names a reference by its
  // position here, counted from 0, so each reference record must add exactly one entry.
  std::vector<int> references;
  std::vector<std::pair<std::uint16_t, int>> commons;   // common number, symbol
  ModuleRecord record;
};

}  // namespace

// Fills the buffer with the next source line and sets the column back to 0. On false the buffer
// still holds the previous record, which EndModule reads when inline text ends without a ":"
// record.
bool NextRecord(Linker& ln, RecordReader& reader) {
  std::string_view line;
  if (reader.sourceEnded || !NextSourceLine(*reader.source, line)) {
    reader.sourceEnded = true;
    if (reader.source->file != nullptr && reader.source->file->failed)
      ln.fileStatus = kStatusReadError;
    return false;
  }
  if (reader.inlineText && line.substr(0, 2) == "/*") {
    reader.sourceEnded = true;
    return false;
  }
  // A longer line is cut at kRecordColumns. The rest of the buffer is blanked, both to wipe the
  // previous record and so that a field starting near the end of the record reads blanks.
  std::size_t length = std::min<std::size_t>(line.size(), kRecordColumns);
  std::memcpy(reader.record, line.data(), length);
  std::memset(reader.record + length, ' ', sizeof reader.record - length);
  reader.column = 0;
  return true;
}

namespace {

// Digits are converted without a check, as the linker has always read them: any other character
// gives some digit, never a failure.
int HexDigit(char c) { return UncheckedHexDigitValue(c); }

// Reads a word at the current column and moves past it: two bytes, high byte first, in a raw
// module, otherwise four hex digits. Bytes 0x12 0x34 and the text "1234" both give 0x1234.
std::uint16_t ReadWord(RecordReader& reader, const ModuleState& m) {
  // Keeps a field of a damaged record inside the buffer by pulling its start back; the value is
  // then meaningless, but the read stays in bounds.
  int at = std::min(reader.column, kBufferColumns - 4);
  const char* field = reader.record + at;
  if (m.raw) {
    reader.column = at + 2;
    return static_cast<std::uint16_t>((static_cast<unsigned char>(field[0]) << 8) |
                                      static_cast<unsigned char>(field[1]));
  }
  reader.column = at + 4;
  return static_cast<std::uint16_t>((HexDigit(field[0]) << 12) | (HexDigit(field[1]) << 8) |
                                    (HexDigit(field[2]) << 4) | HexDigit(field[3]));
}

std::uint8_t ReadByte(RecordReader& reader, const ModuleState& m) {
  int at = std::min(reader.column, kBufferColumns - 2);
  const char* field = reader.record + at;
  if (m.raw) {
    reader.column = at + 1;
    return static_cast<std::uint8_t>(field[0]);
  }
  reader.column = at + 2;
  return static_cast<std::uint8_t>((HexDigit(field[0]) << 4) | HexDigit(field[1]));
}

// Returns a copy with its blanks, always `width` characters long. The replacement table is not
// consulted: it applies to symbol names only.
std::string ReadName(RecordReader& reader, int width) {
  int at = std::min(reader.column, kBufferColumns - width);
  reader.column = at + width;
  return std::string(reader.record + at, width);
}

// The name in the record, or its replacement; either stays put while the item is handled.
std::string_view ReadSymbolName(const Linker& ln, RecordReader& reader) {
  // The result is a view into the record buffer or into the table, so it must be copied before the
  // next record is read if it has to last longer. All handlers that keep a name build a
  // std::string from it.
  int at = std::min(reader.column, kBufferColumns - 6);
  reader.column = at + 6;
  std::string_view name(reader.record + at, 6);
  const Replacement* table = ln.replacements.get();
  // The first matching row wins and its result is not looked up again, so replacements do not
  // chain. References and definitions both pass through here and are renamed alike.
  for (int i = 0; i < ln.replacementCount; ++i)
    if (std::memcmp(table[i].from, name.data(), 6) == 0) return std::string_view(table[i].to, 6);
  return name;
}

}  // namespace

void ReportBrokenModule(Linker& ln) {
  // A status that is already set, such as a read error, is kept; otherwise running out of records
  // in the middle of a module counts as end of file.
  if (ln.fileStatus == 0) ln.fileStatus = kStatusEndOfFile;
  ReportMessage(ln, Message::FileStatus);
  ReportMessage(ln, Message::DamagedModule);
}

// Without a blank, find gives npos and the whole name is returned; a name that starts with a blank
// gives an empty string.
std::string UpToBlank(std::string_view name) { return std::string(name.substr(0, name.find(' '))); }

namespace {

void ReportUnexpectedTag(Linker& ln, const RecordReader& reader, int tagColumn) {
  unsigned char tag = static_cast<unsigned char>(reader.record[tagColumn]);
  ln.messageCount += 1;
  // Only the low 16 bits of the count are printed, while the counter itself goes on.
  MapText(ln, std::to_string(ln.messageCount & 0xFFFF) + " ---->UNEXPECTED TAG CHR(" + Hex4(tag) +
                  ") = '" + std::string(1, static_cast<char>(tag)) + "'");
  MapNewLine(ln);
  // The column just before the last eight decides whether the record is listed: a blank or "F"
  // there prints it, anything else leaves only the message.
  char last = reader.record[kRecordColumns - 9];
  if (last == ' ' || last == 'F') {
    MapLine(ln, std::string_view(reader.record, kRecordColumns));
    // The blanks put the "!" below the column of the offending tag.
    MapLine(ln, std::string(tagColumn, ' ') + "!");
  }
  ReportMessage(ln, Message::InternalCheck);
}

// Gives the symbol that the module declared under this number, or -1. Number 0 is not searched for
// here; CommonTarget handles it first.
int CommonSymbol(const ModuleState& m, std::uint16_t number) {
  for (const auto& [declared, symbol] : m.commons)
    if (declared == number) return symbol;
  return -1;
}

// A stream item built on the stack: every record item passes through here, so no allocation.
struct ItemBytes {
  // Word stores without a bounds check, so items must stay within 24 bytes. The longest ones built
  // here take 11: tag, word, six-character name and word, or tag, word and eight-character name.
  char bytes[24];
  std::size_t size = 0;
  ItemBytes& Word(std::uint16_t value) {
    bytes[size++] = static_cast<char>(value >> 8);
    bytes[size++] = static_cast<char>(value & 0xFF);
    return *this;
  }
  // Adds the characters with neither a length nor padding. The name must therefore already have
  // the width that the tag's stream length in kTagRows counts on.
  ItemBytes& Text(std::string_view text) {
    std::size_t length = std::min(text.size(), sizeof bytes - size);
    std::memcpy(bytes + size, text.data(), length);
    size += length;
    return *this;
  }
};

// `toData` and `targetSection` choose the destination, so a handler that changes them must do so
// before it puts its own item.
void Put(Linker& ln, ModuleState& m, const ItemBytes& item) {
  PutItem(ln, m.segment, !m.toData, m.targetSection, std::string_view(item.bytes, item.size));
}

ItemBytes Item(char tag, std::initializer_list<std::uint16_t> words) {
  ItemBytes item;
  item.bytes[item.size++] = tag;
  for (std::uint16_t word : words) item.Word(word);
  return item;
}

// ---- Records ----

void StartModule(Linker& ln, ModuleState& m, char tag, std::uint16_t length, const std::string& name) {
  Segment& segment = ln.segments[m.segment];
  // Only the reading of fields depends on this. The stream holds the same binary words for both
  // forms, and a module with tag 0x01 gets a "0" item like a text module.
  m.raw = tag == 0x01;
  m.extended = tag == 'K';
  m.named = name.find_first_not_of(' ') != std::string::npos;
  m.programSection = segment.program;
  m.dataSection = segment.data;
  Section& program = ln.sections[m.programSection];
  // Applies once, to the first module after the alignment was requested, and must come before
  // `origin` is taken from the section's length.
  if (ln.pendingAlignment != 0) {
    program.length = RoundUp(program.length, ln.pendingAlignment);
    ln.pendingAlignment = 0;
  }
  std::uint16_t size = length;
  // Text modules take an even length, so that the next one starts on an even address: 0x0023
  // becomes 0x0024. Extended modules keep their length as given.
  if (!m.extended && (size & 1)) size = static_cast<std::uint16_t>(size + 1);
  // Modules lie end to end. With a section length of 0x0100 and a size of 0x0024, the origin is
  // 0x0100 and the section grows to 0x0124.
  m.origin = program.length;
  m.length = size;
  program.length = static_cast<std::uint16_t>(program.length + size);
  // Only the start is known yet; the data section grows when a "$DATA " section record gives the
  // size.
  m.dataOrigin = ln.sections[m.dataSection].length;
  // Looks at the flag of the other kind, then sets its own, so the warning comes with the first
  // module that differs and only once per segment.
  bool mixed = m.extended ? segment.textModules : segment.extendedModules;
  (m.extended ? segment.extendedModules : segment.textModules) = true;
  if (mixed && !segment.mixWarned) {
    segment.mixWarned = true;
    MapLine(ln, "WARNING - SEGMENT " + UpToBlank(segment.name) +
                    " MIXES TEXT AND EXTENDED MODULES: THEIR LOCATIONS COUNT IN DIFFERENT UNITS");
  }
  if (m.extended) {
    ln.extendedRead = true;
    ln.outputHeader = 'K';
  } else if (size > ln.moduleBufferSize) {
    ln.moduleBufferSize = size;
  }
  // A module with a blank name gets no number and no module record; EndModule returns at once for
  // it.
  if (m.named) {
    ln.moduleNumber += 1;
    m.record.name = name;
    m.record.number = ln.moduleNumber;
    m.record.label = ln.label;
    m.record.library = ln.libraryIdentifier;
  }
  // The header item has to go to the program stream, so the destination is set before Put is
  // called.
  m.toData = false;
  m.targetSection = m.programSection;
  Put(ln, m, Item(m.extended ? (m.named ? 'K' : '^') : '0', {size, m.origin}));
  if (!m.extended && ln.symbolRecords && m.named) Put(ln, m, Item('I', {m.origin}).Text(name));
}

// Completes the module record with values that alignment and the data size may have changed since
// StartModule, which is why it is not filled in there.
void EndModule(Linker& ln, ModuleState& m, const RecordReader& reader) {
  if (!m.named) return;
  ModuleRecord& record = m.record;
  record.programSection = m.programSection;
  record.origin = m.origin;
  record.length = m.length;
  record.dataSection = m.dataSection;
  record.dataOrigin = m.dataOrigin;
  record.dataLength = m.dataLength;
  // Fixed columns of the record now in the buffer, read without regard to the current column.
  record.date = std::string(reader.record + 17, 8);
  record.time = std::string(reader.record + 27, 8);
  record.creator = std::string(reader.record + 39, 6);
  if (ln.debug.on) NoteModuleRead(ln, record, m.commons);
  Segment& segment = ln.segments[m.segment];
  if (ln.moduleTable) segment.modules.push_back(record);
  // A segment without a name takes that of its first named module. The name item already in the
  // stream is overwritten in place; both are eight bytes long, so nothing after it moves.
  if (segment.name.find_first_not_of(' ') == std::string::npos) {
    segment.name = record.name;
    if (segment.nameStream >= 0 && segment.nameItem != std::string::npos)
      ln.streams[segment.nameStream].bytes.replace(segment.nameItem, 8, record.name);
  }
}

// Moves the whole module up to the boundary. If the origin goes from 0x0102 to 0x0110, then 0x000E
// is added to `shift` and to the section's length, which keeps the next module clear of this one.
void AlignProgram(Linker& ln, ModuleState& m) {
  std::uint16_t aligned = RoundUp(m.origin, m.alignment);
  std::uint16_t delta = static_cast<std::uint16_t>(aligned - m.origin);
  m.origin = aligned;
  // The header item in the stream still has the old origin, so later "A" addresses make up the
  // difference through `shift`.
  m.shift = static_cast<std::uint16_t>(m.shift + delta);
  Section& program = ln.sections[m.programSection];
  program.length = static_cast<std::uint16_t>(program.length + delta);
  m.alignment = 0;
}

// Needs no counterpart to `shift`, because "S" items carry the full `dataOrigin`. Only items
// handled after this call see the new origin.
void AlignData(Linker& ln, ModuleState& m) {
  std::uint16_t aligned = RoundUp(m.dataOrigin, m.alignment);
  std::uint16_t delta = static_cast<std::uint16_t>(aligned - m.dataOrigin);
  m.dataOrigin = aligned;
  Section& data = ln.sections[m.dataSection];
  data.length = static_cast<std::uint16_t>(data.length + delta);
  m.alignment = 0;
}

// The reference number of an "E", "!" or 0x40 record names one of the module's references.
int ReferencedObject(Linker& ln, const ModuleState& m, std::uint16_t number) {
  // Numbers start at 0, so a number equal to the count of references is already out of range. The
  // caller stops the module on -1.
  if (number >= m.references.size()) {
    ReportMessage(ln, Message::ReferenceBeyondList);
    return -1;
  }
  return ln.symbols[m.references[number]].object;
}

// The section and object that a common number of the module stands for; 0 is the data section.
bool CommonTarget(Linker& ln, const ModuleState& m, std::uint16_t number, int& section, int& object) {
  // The module's data section exists without any declaration, so number 0 cannot fail here.
  if (number == 0) {
    section = m.dataSection;
    object = ln.sections[m.dataSection].object;
    return true;
  }
  int symbol = CommonSymbol(m, number);
  // Fails when the module never declared the number, or when its symbol has no section; the
  // callers then stop the module.
  if (symbol < 0 || ln.symbols[symbol].commonSection < 0) {
    ReportMessage(ln, Message::DamagedModule);
    return false;
  }
  section = ln.symbols[symbol].commonSection;
  object = ln.symbols[symbol].object;
  return true;
}

void DeclareSection(Linker& ln, ModuleState& m, std::uint16_t size, const std::string& name,
                    std::uint16_t number) {
  // Names compare at their full width of six characters, hence the trailing blank.
  if (name == "$DATA ") {
    // Alignment comes before the size is added: it moves `dataOrigin` and lengthens the section by
    // the gap, after which the data fills the space from there.
    if (m.alignment != 0) AlignData(ln, m);
    m.dataLength = size;
    Section& data = ln.sections[m.dataSection];
    data.length = static_cast<std::uint16_t>(data.length + size);
    return;
  }
  // A common found here is shared with modules read earlier; only the first declaration inserts
  // the symbol.
  int symbol = FindCommon(ln, name);
  if (symbol < 0) {
    symbol = InsertSymbol(ln, name, m.segment);
    if (ln.aborted) return;
    ln.symbols[symbol].common = true;
  }
  // Zero means that no module is noted yet, so the first one to declare the common stays on
  // record.
  if (ln.symbols[symbol].module == 0) ln.symbols[symbol].module = ln.moduleNumber;
  if (ln.symbols[symbol].commonSection < 0) {
    // The section belongs to the segment of the symbol, which need not be the one being read.
    int owner = ln.symbols[symbol].segment;
    int section = NewSection(ln, owner, false, 0);
    if (ln.aborted) return;
    ln.sections[section].commonSymbol = symbol;
    ln.sections[section].fromGlobalOrigin = ln.commonOriginSet;
    ln.sections[section].globalOrigin = ln.commonOrigin;
    ln.segments[owner].commonSections.push_back(section);
    ln.symbols[symbol].commonSection = section;
  }
  Section& section = ln.sections[ln.symbols[symbol].commonSection];
  // All declarations share one space, so the largest size counts: 0x20, 0x50 and 0x30 together
  // give 0x50, not their sum.
  section.length = std::max(section.length, size);
  m.commons.emplace_back(number, symbol);
}

void MaskedField(Linker& ln, ModuleState& m, char tag, std::uint16_t word, std::uint16_t mask,
                 std::uint16_t origin) {
  // The sum is formed in a wider type so that a carry out of 16 bits still shows. With word
  // 0x00F0, mask 0x00FF and origin 0x0020 it is 0x0110, above the mask, and is reported. This is
  // only a warning: the item is written all the same.
  if (static_cast<unsigned>(word & mask) + origin > mask)
    MapLine(ln, std::string("ADDRESS OVERFLOW FOR TAG = ") + tag);
  Put(ln, m, Item(tag, {static_cast<std::uint16_t>(word + origin), mask}));
}

// ---- The record table ----

// The fields that a row reads before its handler runs: "w" a word, "n" a symbol name (through the
// replacement table), "i" an 8-character identifier, "b" a byte.
struct Fields {
  // Filled in record order: in "wnw" the word after the name is word[1]. A row may have at most
  // three "w" fields.
  std::uint16_t word[3] = {0, 0, 0};
  std::string_view name;
  std::uint8_t byte = 0;
};

enum class ItemEnd { Next, RecordEnded, ModuleEnded, Stopped };

using RecordHandler = ItemEnd (*)(Linker&, RecordReader&, ModuleState&, char, const Fields&);

// For handlers whose calls can abort the link, so that the abort ends the module at once.
ItemEnd Continue(const Linker& ln) { return ln.aborted ? ItemEnd::Stopped : ItemEnd::Next; }

ItemEnd EndOfRecord(Linker&, RecordReader&, ModuleState&, char, const Fields&) {
  return ItemEnd::RecordEnded;
}

ItemEnd EndOfModule(Linker& ln, RecordReader& reader, ModuleState& m, char, const Fields&) {
  EndModule(ln, m, reader);
  return ItemEnd::ModuleEnded;
}

// The item has no effect, but its word has already been read, which puts the column on the next
// tag.
ItemEnd Ignored(Linker&, RecordReader&, ModuleState&, char, const Fields&) { return ItemEnd::Next; }

ItemEnd EntryAddress(Linker& ln, RecordReader&, ModuleState& m, char tag, const Fields& f) {
  // The first nonzero entry address wins. Zero stands for "none yet", so an entry that works out
  // to 0 can still be replaced by a later one.
  if (ln.entryPoint == 0) {
    bool relocatable = tag == '2';
    ln.entryPoint = relocatable ? static_cast<std::uint16_t>(f.word[0] + m.origin) : f.word[0];
    ln.entryRelocatable = relocatable;
    ln.entrySection = relocatable ? m.programSection : -1;
  }
  return ItemEnd::Next;
}

ItemEnd Reference(Linker& ln, RecordReader&, ModuleState& m, char tag, const Fields& f) {
  int symbol = ReferenceSymbol(ln, m.segment, std::string(f.name), tag == 'V' || tag == 'Y' || tag == 'Z');
  if (ln.aborted) return ItemEnd::Stopped;
  // Tags "4" and "Y" put nothing in the stream but still take a number, otherwise later reference
  // numbers of the module would be off by one.
  m.references.push_back(symbol);
  // Only text modules chain their references through the code; the extended modules' own
  // references are patched through their "E" and "!" records.
  if (!m.extended && tag != '4' && tag != 'Y') {
    std::uint16_t object = static_cast<std::uint16_t>(ln.symbols[symbol].object);
    // A "3" or "V" chain runs through the module's own words, which pass 2 counts from the
    // module's start, so its head goes on as the module gives it.
    std::uint16_t head = f.word[0];
    if (tag == 'X' || tag == 'Z') head = static_cast<std::uint16_t>(head + m.origin);
    ItemBytes item = Item(tag, {head, object});
    if (tag == 'X' || tag == 'Z') {
      int section = 0, sectionObject = 0;
      if (!CommonTarget(ln, m, f.word[1], section, sectionObject)) return ItemEnd::Stopped;
      item.Word(static_cast<std::uint16_t>(ln.sections[section].object));
    }
    Put(ln, m, item);
  }
  return ItemEnd::Next;
}

ItemEnd Definition(Linker& ln, RecordReader&, ModuleState& m, char tag, const Fields& f) {
  if (tag == '5') {
    DefineSymbol(ln, m.segment, std::string(f.name), static_cast<std::uint16_t>(f.word[0] + m.origin), false,
                 m.programSection);
  } else if (tag == '6') {
    DefineSymbol(ln, m.segment, std::string(f.name), f.word[0], true, -1);
  } else {
    int section = 0, object = 0;
    if (!CommonTarget(ln, m, f.word[1], section, object)) return ItemEnd::Stopped;
    // All modules share the data section, each at its own place, so its origin is added. Every
    // module sees a common from its start, so there the offset is 0.
    std::uint16_t offset = f.word[1] == 0 ? m.dataOrigin : 0;
    DefineSymbol(ln, m.segment, std::string(f.name), static_cast<std::uint16_t>(f.word[0] + offset), false,
                 section);
  }
  return Continue(ln);
}

ItemEnd AbsoluteAddress(Linker& ln, RecordReader&, ModuleState& m, char, const Fields& f) {
  // A pending "L" alignment can only be applied to a program or data address; meeting an absolute
  // one aborts the whole link, not just this module.
  if (m.alignment != 0) {
    AbortLink(ln);
    return ItemEnd::Stopped;
  }
  Put(ln, m, Item('9', {f.word[0]}));
  return ItemEnd::Next;
}

ItemEnd ProgramAddress(Linker& ln, RecordReader&, ModuleState& m, char, const Fields& f) {
  // Must come first, since it changes the `shift` that the address below uses: word 0x0010 with a
  // shift of 0x000E is stored as 0x001E.
  if (m.alignment != 0) AlignProgram(ln, m);
  m.toData = false;
  m.targetSection = m.programSection;
  Put(ln, m, Item('A', {static_cast<std::uint16_t>(f.word[0] + m.shift)}));
  return ItemEnd::Next;
}

// "S" is "P" with common number 0, the module's data section.
ItemEnd DataAddress(Linker& ln, RecordReader&, ModuleState& m, char, const Fields& f) {
  // An "S" row reads only one word, so word[1] keeps its initial 0 and CommonTarget picks the data
  // section.
  std::uint16_t address = f.word[0], number = f.word[1];
  int section = 0, object = 0;
  if (!CommonTarget(ln, m, number, section, object)) return ItemEnd::Stopped;
  // Stays in force for the items that follow, until the next "A" sends them back to the program
  // stream.
  m.toData = true;
  m.targetSection = section;
  if (number == 0) {
    if (m.alignment != 0) AlignData(ln, m);
    Put(ln, m, Item('S', {static_cast<std::uint16_t>(address + m.dataOrigin)}));
  } else {
    Put(ln, m, Item('P', {address}));
  }
  return ItemEnd::Next;
}

ItemEnd AbsoluteWord(Linker& ln, RecordReader&, ModuleState& m, char, const Fields& f) {
  Put(ln, m, Item('B', {f.word[0]}));
  return ItemEnd::Next;
}

ItemEnd ProgramWord(Linker& ln, RecordReader&, ModuleState& m, char, const Fields& f) {
  // The word is an address inside the module, so it is moved by the module's place: 0x0010 in a
  // module at 0x0200 becomes 0x0210.
  Put(ln, m, Item('C', {static_cast<std::uint16_t>(f.word[0] + m.origin)}));
  return ItemEnd::Next;
}

// "T" is "N" with common number 0.
ItemEnd CommonWord(Linker& ln, RecordReader&, ModuleState& m, char, const Fields& f) {
  std::uint16_t word = f.word[0], number = f.word[1];
  int section = 0, object = 0;
  if (!CommonTarget(ln, m, number, section, object)) return ItemEnd::Stopped;
  if (number == 0) {
    Put(ln, m, Item('T', {static_cast<std::uint16_t>(word + m.dataOrigin)}));
  } else {
    // The record has the word first and the common number second; the item puts the object number
    // first, as the number means nothing outside this module.
    Put(ln, m, Item('N', {static_cast<std::uint16_t>(object), word}));
  }
  return ItemEnd::Next;
}

// "E" (reference, offset), "!" (reference, word, mask) stored as "$", and 0x40 (reference, word):
// the reference number becomes the symbol's object number.
ItemEnd ExternalItem(Linker& ln, RecordReader&, ModuleState& m, char tag, const Fields& f) {
  int object = ReferencedObject(ln, m, f.word[0]);
  if (object < 0) return ItemEnd::Stopped;
  auto number = static_cast<std::uint16_t>(object);
  if (tag == '!') {
    // The tag has to change: in a stream, "!" starts an item of the linker's own, and
    // StreamItemLength would take the next byte for its second tag.
    Put(ln, m, Item('$', {number, f.word[1], f.word[2]}));
  } else {
    Put(ln, m, Item(tag, {number, f.word[1]}));
  }
  return ItemEnd::Next;
}

ItemEnd SectionDefinition(Linker& ln, RecordReader&, ModuleState& m, char, const Fields& f) {
  DeclareSection(ln, m, f.word[0], std::string(f.name), f.word[1]);
  return Continue(ln);
}

ItemEnd SymbolRecord(Linker& ln, RecordReader&, ModuleState& m, char tag, const Fields& f) {
  // The fields were read before this call, so leaving here still puts the column on the next item.
  if (!ln.symbolRecords) return ItemEnd::Next;
  std::uint16_t value = f.word[0];
  // "G" and "I" values are relative to the module and get its origin; the "H" value goes on
  // unchanged.
  if (tag == 'G' || tag == 'I') value = static_cast<std::uint16_t>(value + m.origin);
  if (tag != 'J') {
    Put(ln, m, Item(tag, {value}).Text(f.name));
    return ItemEnd::Next;
  }
  int section = 0, object = 0;
  if (!CommonTarget(ln, m, f.word[1], section, object)) return ItemEnd::Stopped;
  if (f.word[1] == 0) {
    value = static_cast<std::uint16_t>(value + m.dataOrigin);
    // Object number 0 in a "J" item marks the module's data section in place of that section's own
    // number.
    object = 0;
  }
  Put(ln, m, Item('J', {value}).Text(f.name).Word(static_cast<std::uint16_t>(object)));
  return ItemEnd::Next;
}

ItemEnd Repeat(Linker& ln, RecordReader&, ModuleState& m, char, const Fields& f) {
  Put(ln, m, Item('R', {f.word[0], f.word[1]}));
  return ItemEnd::Next;
}

ItemEnd ForcedLoad(Linker& ln, RecordReader&, ModuleState& m, char, const Fields& f) {
  if (f.word[0] != 0) {
    ReportMessage(ln, Message::ForcedLoadWord);
    return ItemEnd::Stopped;
  }
  std::string name(f.name);
  int known = FindVisibleSymbol(ln, name, ln.segments[m.segment].node);
  // A symbol that is known but only referenced does not count as defined, so it can still lead to
  // a request.
  bool defined = known >= 0 && ln.symbols[known].defined;
  // Once per run: members that ask for each other without defining the names would otherwise
  // bring each other in for ever.
  if (!defined &&
      std::find(ln.forcedSeen.begin(), ln.forcedSeen.end(), name) == ln.forcedSeen.end()) {
    ln.forcedSeen.push_back(name);
    ln.forcedRequests.push_back(name);
  }
  return ItemEnd::Next;
}

ItemEnd RelativeField(Linker& ln, RecordReader&, ModuleState& m, char tag, const Fields& f) {
  MaskedField(ln, m, tag, f.word[0], f.word[1], tag == '%' ? m.origin : m.dataOrigin);
  return ItemEnd::Next;
}

ItemEnd CommonField(Linker& ln, RecordReader&, ModuleState& m, char, const Fields& f) {
  std::uint16_t word = f.word[0], number = f.word[1], mask = f.word[2];
  int section = 0, object = 0;
  if (!CommonTarget(ln, m, number, section, object)) return ItemEnd::Stopped;
  // A field in the module's own data is already relocatable here and becomes a "#" item. One in a
  // common keeps its number, word and mask in a "&" item, without an overflow check at this point.
  if (number == 0) {
    MaskedField(ln, m, '#', word, mask, m.dataOrigin);
  } else {
    Put(ln, m, Item('&', {static_cast<std::uint16_t>(object), word, mask}));
  }
  return ItemEnd::Next;
}

ItemEnd DataByte(Linker& ln, RecordReader&, ModuleState& m, char, const Fields& f) {
  ItemBytes item;
  // Built by hand because Item appends whole words, and this one holds a single byte after its
  // tag.
  item.bytes[0] = '*';
  item.bytes[1] = static_cast<char>(f.byte);
  item.size = 2;
  Put(ln, m, item);
  return ItemEnd::Next;
}

ItemEnd Alignment(Linker&, RecordReader&, ModuleState& m, char, const Fields& f) {
  // Only the low byte counts, with a limit of 15: 0x0103 gives 3 and 0x0120 gives 15. The value
  // waits for the next aligned address or "$DATA " section, and a later "L" before that replaces
  // it.
  m.alignment = std::min(f.word[0] & 0xFF, 15);
  return ItemEnd::Next;
}

// One row per tag. `read` is empty for a tag that no object record has (the linker's own stream
// items); `stream` is the length in bytes, tag included, of the stream item with that tag, 0 for a
// tag that never enters a stream. The "!" items of the linker have a second tag byte of their own.
struct TagRow {
  char tag;
  std::string_view fields;
  RecordHandler read;
  bool extendedOnly;
  std::uint8_t stream;
};

// The last column must agree with what the handler puts, or pass 2 loses its place in the stream.
// For "N" it is a tag and two words, 5 bytes; for "J" a tag, a word, six characters and a word, 11
// bytes.
constexpr TagRow kTagRows[] = {
    {'F', "", EndOfRecord, false, 0},
    {':', "", EndOfModule, false, 0},
    {'0', "", nullptr, false, 5},
    {'K', "", nullptr, false, 5},
    {'^', "", nullptr, false, 5},
    {'1', "w", EntryAddress, false, 0},
    {'2', "w", EntryAddress, false, 0},
    {'3', "wn", Reference, false, 5},
    {'4', "wn", Reference, false, 0},
    {'V', "wn", Reference, false, 5},
    {'Y', "wn", Reference, false, 0},
    {'X', "wnw", Reference, false, 7},
    {'Z', "wnw", Reference, false, 7},
    {'5', "wn", Definition, false, 0},
    {'6', "wn", Definition, false, 0},
    {'W', "wnw", Definition, false, 0},
    {'7', "w", Ignored, false, 0},
    {'8', "w", Ignored, false, 0},
    {'9', "w", AbsoluteAddress, true, 3},
    {'A', "w", ProgramAddress, false, 3},
    {'S', "w", DataAddress, false, 3},
    {'P', "ww", DataAddress, false, 3},
    {'B', "w", AbsoluteWord, false, 3},
    {'C', "w", ProgramWord, false, 3},
    {'T', "w", CommonWord, false, 3},
    {'N', "ww", CommonWord, false, 5},
    {'E', "ww", ExternalItem, false, 5},
    {'M', "wnw", SectionDefinition, false, 0},
    {'G', "wn", SymbolRecord, false, 9},
    {'H', "wn", SymbolRecord, false, 9},
    {'J', "wnw", SymbolRecord, false, 11},
    {'I', "wi", SymbolRecord, false, 11},
    {'R', "ww", Repeat, false, 5},
    {'U', "wn", ForcedLoad, false, 0},
    {'!', "www", ExternalItem, true, 0},
    {'$', "", nullptr, false, 7},
    {'%', "ww", RelativeField, true, 5},
    {'#', "ww", RelativeField, true, 5},
    {'&', "www", CommonField, true, 7},
    {'@', "ww", ExternalItem, true, 5},
    {'*', "b", DataByte, true, 2},
    {'L', "w", Alignment, true, 0},
};

// Built at compile time for direct lookup by tag. Tags without a row stay null, and the cast to
// unsigned char keeps characters above 0x7F from becoming negative indexes.
constexpr std::array<const TagRow*, 256> kTagIndex = [] {
  std::array<const TagRow*, 256> index{};
  for (const TagRow& row : kTagRows) index[static_cast<unsigned char>(row.tag)] = &row;
  return index;
}();

Fields ReadFields(const Linker& ln, RecordReader& reader, const ModuleState& m,
                  std::string_view layout) {
  Fields fields;
  int words = 0;
  // The letters must be taken in order, because each field starts where the previous one left the
  // column.
  for (char field : layout) {
    switch (field) {
      case 'w': fields.word[words++] = ReadWord(reader, m); break;
      case 'n': fields.name = ReadSymbolName(ln, reader); break;
      case 'i': {
        // An identifier is taken as it stands, without the replacement table.
        int at = std::min(reader.column, kBufferColumns - 8);
        reader.column = at + 8;
        fields.name = std::string_view(reader.record + at, 8);
        break;
      }
      case 'b': fields.byte = ReadByte(reader, m); break;
      default: break;
    }
  }
  return fields;
}

// Handles one item; anything but Next and RecordEnded stops the module.
ItemEnd ReadItem(Linker& ln, RecordReader& reader, ModuleState& m) {
  int tagColumn = std::min(reader.column, kRecordColumns);
  // Past the last column the tag reads as a blank, which has no row. A record must therefore be
  // closed by "F" or ":"; simply running out of items stops the module.
  char tag = tagColumn < kRecordColumns ? reader.record[tagColumn] : ' ';
  reader.column = tagColumn + 1;
  const TagRow* row = kTagIndex[static_cast<unsigned char>(tag)];
  // Rejects unknown tags, the linker's own stream tags appearing in a record, and extended tags in
  // a text module.
  if (row == nullptr || row->read == nullptr || (row->extendedOnly && !m.extended)) {
    ReportUnexpectedTag(ln, reader, tagColumn);
    return ItemEnd::Stopped;
  }
  Fields fields = ReadFields(ln, reader, m, row->fields);
  return row->read(ln, reader, m, tag, fields);
}

bool IsHeaderTag(char tag) { return tag == '0' || tag == 'K' || tag == 0x01; }

}  // namespace

bool BlankRecord(const RecordReader& reader) {
  for (int i = 0; i < kRecordColumns; ++i)
    if (reader.record[i] != ' ') return false;
  return true;
}

ModuleEnd ReadOneModule(Linker& ln, RecordReader& reader) {
  do {
    // Running out before a header is the normal end of a source, unless a read error caused it.
    if (!NextRecord(ln, reader)) {
      if (ln.fileStatus == kStatusReadError) {
        ReportBrokenModule(ln);
        return ModuleEnd::Stopped;
      }
      return ModuleEnd::SourceEnded;
    }
  } while (BlankRecord(reader));
  ModuleState m;
  m.segment = ln.readSegment;
  char tag = reader.record[0];
  if (!IsHeaderTag(tag)) {
    ReportUnexpectedTag(ln, reader, 0);
    return ModuleEnd::Stopped;
  }
  reader.column = 1;
  // Has to be set before the length is read, since the header's own word is already in raw form;
  // StartModule sets it again from the same tag.
  m.raw = tag == 0x01;
  std::uint16_t length = ReadWord(reader, m);
  std::string name = ReadName(reader, 8);
  StartModule(ln, m, tag, length, name);
  for (;;) {
    ItemEnd end = ItemEnd::Next;
    while (end == ItemEnd::Next) end = ReadItem(ln, reader, m);
    // Checked before the item's result, as an aborted link must not go on to another record.
    if (ln.aborted) return ModuleEnd::Stopped;
    if (end == ItemEnd::ModuleEnded) return ModuleEnd::Read;
    if (end == ItemEnd::Stopped) return ModuleEnd::Stopped;
    // Reached only after an "F", with the module still open, so a missing record here means a
    // broken module except for inline text.
    if (!NextRecord(ln, reader)) {
      if (reader.inlineText && ln.fileStatus == 0) {
        // Inline text ends its module at "/*" or at the end of the control file.
        EndModule(ln, m, reader);
        return ModuleEnd::SourceEnded;
      }
      ReportBrokenModule(ln);
      return ModuleEnd::Stopped;
    }
  }
}

// Returns the number of modules closed by a ":" record. A single reader serves the whole source,
// which lets its end-of-source mark carry over from one module to the next.
int ReadModules(Linker& ln, LineSource& source, bool inlineText) {
  RecordReader reader;
  reader.source = &source;
  reader.inlineText = inlineText;
  int modules = 0;
  while (!ln.aborted && ReadOneModule(ln, reader) == ModuleEnd::Read) ++modules;
  return modules;
}

// Gives the length, tag included, of the item at the front of `item`, or 0 if no stream item
// starts that way. It does not check that so many bytes are present. A "C" gives 3 and an "F",
// which is never stored, gives 0.
std::size_t StreamItemLength(std::string_view item) {
  if (item.empty()) return 0;
  if (item[0] == '!') {
    if (item.size() < 2) return 0;
    switch (item[1]) {
      case '0': return 12;   // segment start: name and object number
      case ':': return 10;   // end of output module: name
      case 'O': case 'L': case 'P': case 'D': return 4;
      default: return 0;
    }
  }
  const TagRow* row = kTagIndex[static_cast<unsigned char>(item[0])];
  return row == nullptr ? 0 : row->stream;
}

}  // namespace quarn
