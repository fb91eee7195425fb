// Reading object modules: every record tag, the libraries that resolve references and forced loads,
// and the sequential libraries with their directories. What a module contributes to the load file
// goes into its segment's streams, already offset by the module's place.
#include <algorithm>
#include <array>
#include <cstring>

#include "linker/link.h"

namespace quarn {

namespace {

constexpr int kBufferColumns = kRecordColumns + 16;   // room to read the fields of a last item
constexpr int kStatusEndOfFile = 0x64;
constexpr int kStatusReadError = 0x65;
constexpr int kStatusOpenFailed = 0x27;

struct RecordReader {
  LineSource* source = nullptr;
  bool inlineText = false;
  char record[kBufferColumns];
  int column = 0;              // 0-based position of the next tag or field
  bool sourceEnded = false;
};

struct ModuleState {
  bool raw = false;
  bool extended = false;
  bool named = false;
  int segment = -1;
  int programSection = -1, dataSection = -1;
  std::uint16_t origin = 0, length = 0, shift = 0;
  std::uint16_t dataOrigin = 0, dataLength = 0;
  int alignment = 0;           // from an "L" record, applied at the next "A" or "S"
  bool toData = false;         // the data stream receives the items
  int targetSection = -1;
  std::vector<int> references;
  std::vector<std::pair<std::uint16_t, int>> commons;   // common number, symbol
  ModuleRecord record;
};

enum class ModuleEnd { Read, SourceEnded, Stopped };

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
  std::size_t length = std::min<std::size_t>(line.size(), kRecordColumns);
  std::memcpy(reader.record, line.data(), length);
  std::memset(reader.record + length, ' ', sizeof reader.record - length);
  reader.column = 0;
  return true;
}

// Digits are converted without a check: any other character gives some digit, never a failure.
constexpr std::array<std::uint8_t, 256> kHexDigits = [] {
  std::array<std::uint8_t, 256> digits{};
  for (int c = 0; c < 256; ++c) {
    int value = c <= '9' ? c - '0' : c - 'A' + 10;
    digits[c] = static_cast<std::uint8_t>(value & 0xF);
  }
  return digits;
}();

int HexDigit(char c) { return kHexDigits[static_cast<unsigned char>(c)]; }

std::uint16_t ReadWord(RecordReader& reader, const ModuleState& m) {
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

std::string ReadName(RecordReader& reader, int width) {
  int at = std::min(reader.column, kBufferColumns - width);
  reader.column = at + width;
  return std::string(reader.record + at, width);
}

std::string ReplacedName(const Linker& ln, std::string name) {
  const Replacement* table = ln.replacements.get();
  for (int i = 0; i < ln.replacementCount; ++i)
    if (std::memcmp(table[i].from, name.data(), 6) == 0) return std::string(table[i].to, 6);
  return name;
}

std::string ReadSymbolName(const Linker& ln, RecordReader& reader) {
  return ReplacedName(ln, ReadName(reader, 6));
}

std::string UpToBlank(std::string_view name) { return std::string(name.substr(0, name.find(' '))); }

void ReportUnexpectedTag(Linker& ln, const RecordReader& reader, int tagColumn) {
  unsigned char tag = static_cast<unsigned char>(reader.record[tagColumn]);
  ln.messageCount += 1;
  MapText(ln, std::to_string(ln.messageCount & 0xFFFF) + " ---->UNEXPECTED TAG CHR(" + Hex4(tag) +
                  ") = '" + std::string(1, static_cast<char>(tag)) + "'");
  MapNewLine(ln);
  char last = reader.record[kRecordColumns - 9];
  if (last == ' ' || last == 'F') {
    MapLine(ln, std::string_view(reader.record, kRecordColumns));
    MapLine(ln, std::string(tagColumn, ' ') + "!");
  }
  ReportMessage(ln, -5);
}

// A module's end before its ":" record: the read failed, so the module cannot be trusted.
void ReportBrokenModule(Linker& ln) {
  if (ln.fileStatus == 0) ln.fileStatus = kStatusEndOfFile;
  ReportMessage(ln, -99);
  ReportMessage(ln, -30);
}

int CommonSymbol(const ModuleState& m, std::uint16_t number) {
  for (const auto& [declared, symbol] : m.commons)
    if (declared == number) return symbol;
  return -1;
}

int FindCommon(Linker& ln, const std::string& name) {
  for (int at = ln.buckets[SymbolBucket(name)]; at >= 0; at = ln.symbols[at].bucketNext)
    if (ln.symbols[at].common && ln.symbols[at].name == name) return at;
  return -1;
}

// A stream item built on the stack: every record item passes through here, so no allocation.
struct ItemBytes {
  char bytes[24];
  std::size_t size = 0;
  ItemBytes& Word(std::uint16_t value) {
    bytes[size++] = static_cast<char>(value >> 8);
    bytes[size++] = static_cast<char>(value & 0xFF);
    return *this;
  }
  ItemBytes& Text(std::string_view text) {
    std::size_t length = std::min(text.size(), sizeof bytes - size);
    std::memcpy(bytes + size, text.data(), length);
    size += length;
    return *this;
  }
};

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
  m.raw = tag == 0x01;
  m.extended = tag == 'K';
  m.named = name.find_first_not_of(' ') != std::string::npos;
  m.programSection = segment.program;
  m.dataSection = segment.data;
  Section& program = ln.sections[m.programSection];
  if (ln.pendingAlignment != 0) {
    program.length = RoundUp(program.length, ln.pendingAlignment);
    ln.pendingAlignment = 0;
  }
  std::uint16_t size = length;
  if (!m.extended && (size & 1)) size = static_cast<std::uint16_t>(size + 1);
  m.origin = program.length;
  m.length = size;
  program.length = static_cast<std::uint16_t>(program.length + size);
  m.dataOrigin = ln.sections[m.dataSection].length;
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
  if (m.named) {
    ln.moduleNumber += 1;
    m.record.name = name;
    m.record.number = ln.moduleNumber;
    m.record.label = ln.label;
    m.record.library = ln.libraryIdentifier;
  }
  m.toData = false;
  m.targetSection = m.programSection;
  Put(ln, m, Item(m.extended ? (m.named ? 'K' : '^') : '0', {size}));
  if (!m.extended && ln.symbolRecords && m.named) Put(ln, m, Item('I', {m.origin}).Text(name));
}

void EndModule(Linker& ln, ModuleState& m, const RecordReader& reader) {
  if (!m.named) return;
  ModuleRecord& record = m.record;
  record.programSection = m.programSection;
  record.origin = m.origin;
  record.length = m.length;
  record.dataSection = m.dataSection;
  record.dataOrigin = m.dataOrigin;
  record.dataLength = m.dataLength;
  record.date = std::string(reader.record + 17, 8);
  record.time = std::string(reader.record + 27, 8);
  record.creator = std::string(reader.record + 39, 6);
  Segment& segment = ln.segments[m.segment];
  if (ln.moduleTable) segment.modules.push_back(record);
  if (segment.name.find_first_not_of(' ') == std::string::npos) {
    segment.name = record.name;
    if (segment.nameStream >= 0 && segment.nameItem != std::string::npos)
      ln.streams[segment.nameStream].bytes.replace(segment.nameItem, 8, record.name);
  }
}

void AlignProgram(Linker& ln, ModuleState& m) {
  std::uint16_t aligned = RoundUp(m.origin, m.alignment);
  std::uint16_t delta = static_cast<std::uint16_t>(aligned - m.origin);
  m.origin = aligned;
  m.shift = static_cast<std::uint16_t>(m.shift + delta);
  Section& program = ln.sections[m.programSection];
  program.length = static_cast<std::uint16_t>(program.length + delta);
  m.alignment = 0;
}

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
  if (number >= m.references.size()) {
    ReportMessage(ln, -29);
    return -1;
  }
  return ln.symbols[m.references[number]].object;
}

// The section and object that a common number of the module stands for; 0 is the data section.
bool CommonTarget(Linker& ln, const ModuleState& m, std::uint16_t number, int& section, int& object) {
  if (number == 0) {
    section = m.dataSection;
    object = ln.sections[m.dataSection].object;
    return true;
  }
  int symbol = CommonSymbol(m, number);
  if (symbol < 0 || ln.symbols[symbol].commonSection < 0) {
    ReportMessage(ln, -30);
    return false;
  }
  section = ln.symbols[symbol].commonSection;
  object = ln.symbols[symbol].object;
  return true;
}

void DeclareSection(Linker& ln, ModuleState& m, std::uint16_t size, const std::string& name,
                    std::uint16_t number) {
  if (name == "$DATA ") {
    if (m.alignment != 0) AlignData(ln, m);
    m.dataLength = size;
    Section& data = ln.sections[m.dataSection];
    data.length = static_cast<std::uint16_t>(data.length + size);
    return;
  }
  int symbol = FindCommon(ln, name);
  if (symbol < 0) {
    symbol = InsertSymbol(ln, name, m.segment);
    if (ln.aborted) return;
    ln.symbols[symbol].common = true;
  }
  if (ln.symbols[symbol].module == 0) ln.symbols[symbol].module = ln.moduleNumber;
  if (ln.symbols[symbol].commonSection < 0) {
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
  section.length = std::max(section.length, size);
  m.commons.emplace_back(number, symbol);
}

void MaskedField(Linker& ln, ModuleState& m, char tag, std::uint16_t word, std::uint16_t mask,
                 std::uint16_t origin) {
  if (static_cast<unsigned>(word & mask) + origin > mask)
    MapLine(ln, std::string("ADDRESS OVERFLOW FOR TAG = ") + tag);
  Put(ln, m, Item(tag, {static_cast<std::uint16_t>(word + origin), mask}));
}

bool ExtendedOnly(char tag) {
  return std::strchr("9!%#&@*L", tag) != nullptr && tag != 0;
}

// Handles one item; false stops the module (its end, or a message that ended the run).
bool ReadItem(Linker& ln, RecordReader& reader, ModuleState& m, bool& recordEnded, bool& moduleEnded) {
  int tagColumn = std::min(reader.column, kRecordColumns);
  char tag = tagColumn < kRecordColumns ? reader.record[tagColumn] : ' ';
  reader.column = tagColumn + 1;
  if (!m.extended && ExtendedOnly(tag)) {
    ReportUnexpectedTag(ln, reader, tagColumn);
    return false;
  }
  switch (tag) {
    case 'F':
      recordEnded = true;
      return true;
    case ':':
      EndModule(ln, m, reader);
      moduleEnded = true;
      return false;
    case '1': case '2': {
      std::uint16_t address = ReadWord(reader, m);
      if (ln.entryPoint == 0) {
        bool relocatable = tag == '2';
        ln.entryPoint = relocatable ? static_cast<std::uint16_t>(address + m.origin) : address;
        ln.entryRelocatable = relocatable;
        ln.entrySection = relocatable ? m.programSection : -1;
      }
      return true;
    }
    case '3': case '4': case 'V': case 'X': case 'Y': case 'Z': {
      std::uint16_t head = ReadWord(reader, m);
      std::string name = ReadSymbolName(ln, reader);
      std::uint16_t number = (tag == 'X' || tag == 'Z') ? ReadWord(reader, m) : 0;
      int symbol = ReferenceSymbol(ln, m.segment, name, tag == 'V' || tag == 'Y' || tag == 'Z');
      if (ln.aborted) return false;
      m.references.push_back(symbol);
      // Only text modules chain their references through the code; the extended modules' own
      // references are patched through their "E" and "!" records.
      if (!m.extended && tag != '4' && tag != 'Y') {
        std::uint16_t object = static_cast<std::uint16_t>(ln.symbols[m.references.back()].object);
        ItemBytes item = Item(tag, {static_cast<std::uint16_t>(head + m.origin), object});
        if (tag == 'X' || tag == 'Z') {
          int section = 0, sectionObject = 0;
          if (!CommonTarget(ln, m, number, section, sectionObject)) return false;
          item.Word(static_cast<std::uint16_t>(ln.sections[section].object));
        }
        Put(ln, m, item);
      }
      return true;
    }
    case '5': case '6': case 'W': {
      std::uint16_t value = ReadWord(reader, m);
      std::string name = ReadSymbolName(ln, reader);
      if (tag == '5') {
        DefineSymbol(ln, m.segment, name, static_cast<std::uint16_t>(value + m.origin), false,
                     m.programSection);
      } else if (tag == '6') {
        DefineSymbol(ln, m.segment, name, value, true, -1);
      } else {
        std::uint16_t number = ReadWord(reader, m);
        int section = 0, object = 0;
        if (!CommonTarget(ln, m, number, section, object)) return false;
        std::uint16_t offset = number == 0 ? m.dataOrigin : 0;
        DefineSymbol(ln, m.segment, name, static_cast<std::uint16_t>(value + offset), false, section);
      }
      return !ln.aborted;
    }
    case '7': case '8':
      ReadWord(reader, m);
      return true;
    case '9': {
      std::uint16_t address = ReadWord(reader, m);
      if (m.alignment != 0) {
        AbortLink(ln);
        return false;
      }
      Put(ln, m, Item('9', {address}));
      return true;
    }
    case 'A': {
      std::uint16_t address = ReadWord(reader, m);
      if (m.alignment != 0) AlignProgram(ln, m);
      m.toData = false;
      m.targetSection = m.programSection;
      Put(ln, m, Item('A', {static_cast<std::uint16_t>(address + m.shift)}));
      return true;
    }
    case 'S': case 'P': {
      std::uint16_t address = ReadWord(reader, m);
      std::uint16_t number = tag == 'P' ? ReadWord(reader, m) : 0;
      int section = 0, object = 0;
      if (!CommonTarget(ln, m, number, section, object)) return false;
      m.toData = true;
      m.targetSection = section;
      if (number == 0) {
        if (m.alignment != 0) AlignData(ln, m);
        Put(ln, m, Item('S', {static_cast<std::uint16_t>(address + m.dataOrigin)}));
      } else {
        Put(ln, m, Item('P', {address}));
      }
      return true;
    }
    case 'B':
      Put(ln, m, Item('B', {ReadWord(reader, m)}));
      return true;
    case 'C':
      Put(ln, m, Item('C', {static_cast<std::uint16_t>(ReadWord(reader, m) + m.origin)}));
      return true;
    case 'T':
      Put(ln, m, Item('T', {static_cast<std::uint16_t>(ReadWord(reader, m) + m.dataOrigin)}));
      return true;
    case 'N': {
      std::uint16_t word = ReadWord(reader, m);
      std::uint16_t number = ReadWord(reader, m);
      int section = 0, object = 0;
      if (!CommonTarget(ln, m, number, section, object)) return false;
      if (number == 0) {
        Put(ln, m, Item('T', {static_cast<std::uint16_t>(word + m.dataOrigin)}));
      } else {
        Put(ln, m, Item('N', {static_cast<std::uint16_t>(object), word}));
      }
      return true;
    }
    case 'E': {
      std::uint16_t number = ReadWord(reader, m);
      std::uint16_t offset = ReadWord(reader, m);
      int object = ReferencedObject(ln, m, number);
      if (object < 0) return false;
      Put(ln, m, Item('E', {static_cast<std::uint16_t>(object), offset}));
      return true;
    }
    case 'M': {
      std::uint16_t size = ReadWord(reader, m);
      std::string name = ReadSymbolName(ln, reader);
      std::uint16_t number = ReadWord(reader, m);
      DeclareSection(ln, m, size, name, number);
      return !ln.aborted;
    }
    case 'G': case 'H': {
      std::uint16_t value = ReadWord(reader, m);
      std::string name = ReadSymbolName(ln, reader);
      if (tag == 'G') value = static_cast<std::uint16_t>(value + m.origin);
      if (ln.symbolRecords) Put(ln, m, Item(tag, {value}).Text(name));
      return true;
    }
    case 'J': {
      std::uint16_t value = ReadWord(reader, m);
      std::string name = ReadSymbolName(ln, reader);
      std::uint16_t number = ReadWord(reader, m);
      int section = 0, object = 0;
      if (!CommonTarget(ln, m, number, section, object)) return false;
      if (number == 0) {
        value = static_cast<std::uint16_t>(value + m.dataOrigin);
        object = 0;
      }
      if (ln.symbolRecords)
        Put(ln, m, Item('J', {value}).Text(name).Word(static_cast<std::uint16_t>(object)));
      return true;
    }
    case 'I': {
      std::uint16_t value = ReadWord(reader, m);
      std::string name = ReadName(reader, 8);
      if (ln.symbolRecords)
        Put(ln, m, Item('I', {static_cast<std::uint16_t>(value + m.origin)}).Text(name));
      return true;
    }
    case 'R': {
      std::uint16_t value = ReadWord(reader, m);
      std::uint16_t count = ReadWord(reader, m);
      Put(ln, m, Item('R', {value, count}));
      return true;
    }
    case 'U': {
      std::uint16_t word = ReadWord(reader, m);
      std::string name = ReadSymbolName(ln, reader);
      if (word != 0) {
        ReportMessage(ln, -43);
        return false;
      }
      int known = FindVisibleSymbol(ln, name, ln.segments[m.segment].node);
      bool defined = known >= 0 && ln.symbols[known].defined;
      // Once per run: members that ask for each other without defining the names would
      // otherwise bring each other in for ever.
      if (!defined && std::find(ln.forcedSeen.begin(), ln.forcedSeen.end(), name) ==
                          ln.forcedSeen.end()) {
        ln.forcedSeen.push_back(name);
        ln.forcedRequests.push_back(name);
      }
      return true;
    }
    case '!': {
      std::uint16_t number = ReadWord(reader, m);
      std::uint16_t word = ReadWord(reader, m);
      std::uint16_t mask = ReadWord(reader, m);
      int object = ReferencedObject(ln, m, number);
      if (object < 0) return false;
      Put(ln, m, Item('$', {static_cast<std::uint16_t>(object), word, mask}));
      return true;
    }
    case '%': {
      std::uint16_t word = ReadWord(reader, m);
      MaskedField(ln, m, '%', word, ReadWord(reader, m), m.origin);
      return true;
    }
    case '#': {
      std::uint16_t word = ReadWord(reader, m);
      MaskedField(ln, m, '#', word, ReadWord(reader, m), m.dataOrigin);
      return true;
    }
    case '&': {
      std::uint16_t word = ReadWord(reader, m);
      std::uint16_t number = ReadWord(reader, m);
      std::uint16_t mask = ReadWord(reader, m);
      int section = 0, object = 0;
      if (!CommonTarget(ln, m, number, section, object)) return false;
      if (number == 0) {
        MaskedField(ln, m, '#', word, mask, m.dataOrigin);
      } else {
        Put(ln, m, Item('&', {static_cast<std::uint16_t>(object), word, mask}));
      }
      return true;
    }
    case '@': {
      std::uint16_t number = ReadWord(reader, m);
      std::uint16_t word = ReadWord(reader, m);
      int object = ReferencedObject(ln, m, number);
      if (object < 0) return false;
      Put(ln, m, Item('@', {static_cast<std::uint16_t>(object), word}));
      return true;
    }
    case '*': {
      ItemBytes item;
      item.bytes[0] = '*';
      item.bytes[1] = static_cast<char>(ReadByte(reader, m));
      item.size = 2;
      Put(ln, m, item);
      return true;
    }
    case 'L':
      m.alignment = std::min(ReadWord(reader, m) & 0xFF, 15);
      return true;
    default:
      ReportUnexpectedTag(ln, reader, tagColumn);
      return false;
  }
}

bool IsHeaderTag(char tag) { return tag == '0' || tag == 'K' || tag == 0x01; }

bool BlankRecord(const RecordReader& reader) {
  for (int i = 0; i < kRecordColumns; ++i)
    if (reader.record[i] != ' ') return false;
  return true;
}

// Reads one module into ln.readSegment. Blank lines between modules are passed over.
ModuleEnd ReadOneModule(Linker& ln, RecordReader& reader) {
  do {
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
  m.raw = tag == 0x01;
  std::uint16_t length = ReadWord(reader, m);
  std::string name = ReadName(reader, 8);
  StartModule(ln, m, tag, length, name);
  for (;;) {
    bool recordEnded = false, moduleEnded = false;
    while (!recordEnded) {
      if (!ReadItem(ln, reader, m, recordEnded, moduleEnded) || ln.aborted)
        return moduleEnded && !ln.aborted ? ModuleEnd::Read : ModuleEnd::Stopped;
    }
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

// ---- Libraries ----

bool LoadMember(Linker& ln, const std::vector<Library>& list, std::string_view wanted) {
  std::string member = UpToBlank(wanted);
  if (member.empty()) return false;
  for (const Library& library : list) {
    TextReader file;
    IoError error;
    if (!OpenText(file, library.path + member, error)) continue;
    LineSource source;
    source.file = &file;
    ln.libraryIdentifier = library.identifier;
    ReadModules(ln, source, false);
    ln.libraryIdentifier = "  ";
    CloseText(file);
    return true;
  }
  return false;
}

// Defined names, commons, secondary references and other segments' references are not wanted.
bool Searchable(const Symbol& symbol, int segment) {
  return symbol.segment == segment && !symbol.defined && !symbol.common && !symbol.secondary &&
         symbol.needsSearch && !symbol.tried;
}

void SubtreeSegments(const Linker& ln, int node, std::vector<int>& order) {
  for (int segment : ln.nodes[node].segments) order.push_back(segment);
  for (int child = ln.nodes[node].firstChild; child >= 0; child = ln.nodes[child].nextSibling)
    SubtreeSegments(ln, child, order);
}

}  // namespace

void ReadModules(Linker& ln, LineSource& source, bool inlineText) {
  RecordReader reader;
  reader.source = &source;
  reader.inlineText = inlineText;
  while (!ln.aborted && ReadOneModule(ln, reader) == ModuleEnd::Read) {
  }
}

bool SearchMembers(Linker& ln, std::vector<std::string>& names, std::string_view label) {
  bool all = true;
  for (const std::string& name : names) {
    if (ln.aborted) return false;
    ln.label = label;
    if (!LoadMember(ln, ln.libraries, name)) {
      ln.messageName = UpToBlank(name);
      ReportMessage(ln, 206);
      all = false;
    }
  }
  return all;
}

void ResolveForced(Linker& ln) {
  while (!ln.forcedRequests.empty() && !ln.aborted) {
    std::vector<std::string> wanted;
    wanted.swap(ln.forcedRequests);
    int node = ln.segments[ln.readSegment].node;
    for (const std::string& name : wanted) {
      int known = FindVisibleSymbol(ln, name, node);
      if (known >= 0 && ln.symbols[known].defined) continue;
      std::vector<std::string> one{name};
      SearchMembers(ln, one, kLabelForced);
      if (ln.aborted) return;
    }
  }
}

void SearchLibraries(Linker& ln, const std::vector<Library>& list, int fromNode, bool repeat) {
  if (fromNode < 0) return;
  std::string label = ln.label;
  std::vector<int> order;
  if (ln.nodes[fromNode].kind == NodeKind::Task) {
    for (int procedure : {ln.procedure1, ln.procedure2})
      if (procedure >= 0)
        for (int segment : ln.nodes[procedure].segments) order.push_back(segment);
  }
  SubtreeSegments(ln, fromNode, order);
  for (int cycle = 1; !ln.aborted; ++cycle) {
    std::size_t known = ln.symbols.size();
    for (int segment : order) {
      for (std::size_t at = 0; at < known && !ln.aborted; ++at) {
        if (!Searchable(ln.symbols[at], segment)) continue;
        ln.symbols[at].tried = true;
        ln.symbols[at].needsSearch = false;
        ln.readSegment = segment;
        ln.label = label;
        LoadMember(ln, list, ln.symbols[at].name);
      }
    }
    if (!repeat || ln.aborted) return;
    bool untried = false;
    for (int segment : order)
      for (const Symbol& symbol : ln.symbols) untried = untried || Searchable(symbol, segment);
    if (!untried) return;
    if (cycle == kMaxSearchCycles) {
      ReportMessage(ln, 70);
      return;
    }
  }
}

namespace {

// The directory of a sequential library: "FI" names a module, "FE" lists its entry names.
bool ReadDirectory(Linker& ln, RecordReader& reader, std::vector<DirectoryModule>& directory) {
  if (!NextRecord(ln, reader) || reader.record[0] != '0') {
    ReportMessage(ln, -100);
    return false;
  }
  for (;;) {
    if (!NextRecord(ln, reader)) {
      ReportMessage(ln, -102);
      return false;
    }
    const char* record = reader.record;
    if (record[0] == ':') return true;
    if (record[0] != 'F') {
      ReportMessage(ln, -101);
      return false;
    }
    if (record[1] == 'I') {
      directory.push_back({std::string(record + 6, 8), {}});
    } else if (record[1] == 'E') {
      if (directory.empty()) {
        ReportMessage(ln, -100);
        return false;
      }
      for (int name = 7; name + 6 < kRecordColumns; name += 12) {
        directory.back().entries.emplace_back(record + name, 6);
        char separator = record[name + 6];
        if (separator == ';') break;
        if (separator != ',') {
          ReportMessage(ln, -100);
          return false;
        }
      }
    }
  }
}

// The segment holding an unresolved reference to one of the entries, or -1.
int SegmentNeeding(const Linker& ln, const std::vector<std::string>& entries) {
  for (const std::string& entry : entries)
    for (const Symbol& symbol : ln.symbols)
      if (symbol.name == entry && !symbol.defined && !symbol.common && !symbol.secondary &&
          symbol.referenced)
        return symbol.segment;
  return -1;
}

bool SkipModule(Linker& ln, RecordReader& reader) {
  for (;;) {
    if (!NextRecord(ln, reader)) {
      ReportBrokenModule(ln);
      return false;
    }
    if (reader.record[0] == ':') return true;
  }
}

}  // namespace

void FindInSequential(Linker& ln, std::string_view path) {
  TextReader file;
  IoError error;
  if (!OpenText(file, path, error)) {
    ln.fileStatus = kStatusOpenFailed;
    ln.messageName = std::string(path);
    return;
  }
  int index = -1;
  for (std::size_t i = 0; i < ln.sequentials.size(); ++i)
    if (ln.sequentials[i].path == path) index = static_cast<int>(i);
  LineSource source;
  source.file = &file;
  RecordReader reader;
  reader.source = &source;
  std::vector<DirectoryModule> directory;
  if (ReadDirectory(ln, reader, directory)) {
    if (index < 0) {
      SequentialLibrary library;
      library.path = std::string(path);
      library.identifier = Padded(std::to_string(ln.fileIdentifier++ % 100), 2);
      library.directory = directory;
      ln.sequentials.push_back(library);
      index = static_cast<int>(ln.sequentials.size()) - 1;
    }
    const std::vector<DirectoryModule>& known = ln.sequentials[index].directory;
    int restore = ln.readSegment;
    for (std::size_t module = 0; !ln.aborted && !reader.sourceEnded; ++module) {
      int segment = module < known.size() ? SegmentNeeding(ln, known[module].entries) : -1;
      if (segment < 0) {
        // A module nobody needs is passed over, but the file may simply have ended.
        bool more = NextRecord(ln, reader);
        while (more && BlankRecord(reader)) more = NextRecord(ln, reader);
        if (!more || (reader.record[0] != ':' && !SkipModule(ln, reader))) break;
        continue;
      }
      ln.readSegment = segment;
      ln.label = kLabelFind;
      ln.libraryIdentifier = ln.sequentials[index].identifier;
      ModuleEnd end = ReadOneModule(ln, reader);
      ln.libraryIdentifier = "  ";
      if (end != ModuleEnd::Read) break;
    }
    ln.readSegment = restore;
  }
  CloseText(file);
}

}  // namespace quarn
