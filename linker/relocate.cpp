// Pass 2: the record streams read back item by item, every relocatable value given its address,
// the reference chains of text modules patched, and the load file written one output module per
// segment, as text records with checksums or in the compressed form.
//
// Extended modules (the assembler's) are written item by item as they come, counting one location
// per program word, so that a load address is only needed where the words stop following each
// other. Text modules count two locations per word and one per byte; their words are collected in
// an image first, because a reference chain runs backwards through words already read.
#include <array>
#include <cstring>
#include <vector>

#include "linker/link.h"
#include "linker/stream_items.h"

namespace quarn {

namespace {

constexpr int kChecksumColumn = 62;     // past it, the checksum item comes before the next one
constexpr int kTextLastColumn = 67;     // past it, the record is closed
constexpr int kCompressedLastColumn = 69;
constexpr char kNothingLoaded = '?';

struct SymbolItem {
  char tag;
  std::uint16_t value;
  std::string name;            // 6 characters, 8 for "I"
  std::uint16_t number = 0;    // "J" only
};

struct Pass2 {
  std::FILE* load = nullptr;
  bool compressed = false;
  std::string record = std::string(kRecordColumns, ' ');
  int column = 1;
  int recordCounter = 1;
  std::uint16_t checksum = 0;
  char previousTag = kNothingLoaded;

  std::uint16_t sectionBase = 0;     // origin of the section whose items are being read
  std::uint16_t sectionOrigin = 0;   // that origin plus the place of the current module in it
  bool sectionAbsolute = false;
  int location = 0;                  // relative to sectionOrigin
  std::uint16_t sectionLength = 0;
  std::uint16_t programOrigin = 0, dataOrigin = 0;
  bool programAbsolute = false, dataAbsolute = false;

  bool direct = false;
  bool firstHeader = true;
  bool moduleEnded = false;
  std::string moduleName = std::string(8, ' ');
  std::string endRecord;             // columns 2 to 72 of the end record
  long totalRecords = 0;

  std::vector<std::uint8_t> imageValues;
  std::vector<char> imageTags;
  bool imageHolds = false;           // words wait in the image
  std::vector<SymbolItem> symbols;
  bool failed = false;               // the run ends: abnormal termination
};

bool IsDataTag(char tag) {
  switch (tag) {
    case '!': case '#': case '%': case '&': case '*':
    case 'B': case 'C': case 'E': case 'N': case 'R': case 'T':
      return true;
    default:
      return false;
  }
}

bool BecomesPrevious(char tag) {
  return IsDataTag(tag) || tag == '9' || tag == kNothingLoaded || tag == 'A' || tag == 'P' ||
         tag == 'S';
}

void Put(Pass2& p2, char c) {
  if (p2.column <= kRecordColumns) p2.record[p2.column - 1] = c;
  p2.column += 1;
  if (!p2.compressed) p2.checksum = static_cast<std::uint16_t>(p2.checksum - static_cast<unsigned char>(c));
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// A byte's two digits and the sum of their codes, for the checksum.
struct HexPair {
  char digits[2];
  unsigned sum;
};

constexpr std::array<HexPair, 256> kHexPairs = [] {
  std::array<HexPair, 256> pairs{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    pairs[byte].digits[0] = kHexDigits[byte >> 4];
    pairs[byte].digits[1] = kHexDigits[byte & 0xF];
    pairs[byte].sum = static_cast<unsigned char>(pairs[byte].digits[0]) +
                      static_cast<unsigned char>(pairs[byte].digits[1]);
  }
  return pairs;
}();

// Every word of the load file passes through here: digits straight into the record.
void PutHex(Pass2& p2, unsigned value, int digits) {
  if (p2.column + digits - 1 > kRecordColumns) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) Put(p2, kHexDigits[(value >> shift) & 0xF]);
    return;
  }
  char* at = p2.record.data() + p2.column - 1;
  unsigned sum = 0;
  for (int i = 0, shift = (digits - 1) * 4; i < digits; ++i, shift -= 4) {
    char digit = kHexDigits[(value >> shift) & 0xF];
    at[i] = digit;
    sum += static_cast<unsigned char>(digit);
  }
  p2.column += digits;
  p2.checksum = static_cast<std::uint16_t>(p2.checksum - sum);
}

void PutText(Pass2& p2, std::string_view text) {
  for (char c : text) Put(p2, c);
}

// Columns 73 to 80 of the text form: the module's name with the record number over its right end.
void Identify(Pass2& p2, std::string& record, int number) {
  std::memcpy(record.data() + 72, p2.moduleName.data(), 8);
  // The number's digits from column 80 leftwards, as many as it has (eight at the most).
  for (int column = 79; column >= 72; --column) {
    record[column] = static_cast<char>('0' + number % 10);
    number /= 10;
    if (number == 0) break;
  }
}

void WriteRecord(Pass2& p2, std::string& record) {
  record.push_back('\n');
  std::fwrite(record.data(), 1, record.size(), p2.load);
  record.pop_back();
}

// "F" at the column, blanks after it, the identification columns, and the record goes out.
void CloseRecord(Pass2& p2) {
  if (p2.column <= kRecordColumns) p2.record[p2.column - 1] = 'F';
  for (int column = p2.column + 1; column <= kRecordColumns; ++column) p2.record[column - 1] = ' ';
  if (!p2.compressed) Identify(p2, p2.record, p2.recordCounter);
  WriteRecord(p2, p2.record);
  p2.record.assign(kRecordColumns, ' ');
  p2.column = 1;
  p2.recordCounter += 1;
  p2.checksum = 0;
}

void PutChecksum(Pass2& p2) {
  std::uint16_t value = static_cast<std::uint16_t>(p2.checksum - '7');
  Put(p2, '7');
  PutHex(p2, value, 4);
}

void Emit(Linker& ln, Pass2& p2, char tag, std::uint16_t value) {
  if (tag == kNothingLoaded) {
    p2.previousTag = tag;
    return;
  }
  if (p2.previousTag == kNothingLoaded && IsDataTag(tag))
    Emit(ln, p2, p2.sectionAbsolute ? '9' : 'A',
         static_cast<std::uint16_t>(p2.sectionOrigin + p2.location));
  if (!p2.compressed && p2.column > kChecksumColumn && tag != '7') Emit(ln, p2, '7', 0);
  if (p2.column > (p2.compressed ? kCompressedLastColumn : kTextLastColumn)) CloseRecord(p2);
  if (tag == 'F') return;
  if (tag == '7') {
    PutChecksum(p2);
    return;
  }
  if (ln.debug.on) NoteEmittedItem(ln, tag, value);
  if (p2.compressed) {
    Put(p2, tag);
    Put(p2, static_cast<char>(value >> 8));
    if (tag != '*') Put(p2, static_cast<char>(value & 0xFF));
  } else {
    Put(p2, tag);
    if (tag == '*') {
      PutHex(p2, value >> 8, 2);
    } else {
      PutHex(p2, value, 4);
    }
  }
  if (BecomesPrevious(tag)) p2.previousTag = tag;
}

// The way of almost every word: a data item in the text form, in the middle of a record, with no
// load address due, goes straight into the record; anything else takes the whole of Emit.
void EmitData(Linker& ln, Pass2& p2, char tag, std::uint16_t value) {
  if (p2.compressed || p2.previousTag == kNothingLoaded || p2.column > kChecksumColumn) {
    Emit(ln, p2, tag, value);
    return;
  }
  if (ln.debug.on) NoteEmittedItem(ln, tag, value);
  char* at = p2.record.data() + p2.column - 1;
  const HexPair& high = kHexPairs[value >> 8];
  const HexPair& low = kHexPairs[value & 0xFF];
  at[0] = tag;
  std::memcpy(at + 1, high.digits, 2);
  std::memcpy(at + 3, low.digits, 2);
  p2.column += 5;
  p2.checksum = static_cast<std::uint16_t>(p2.checksum - static_cast<unsigned char>(tag) - high.sum -
                                           low.sum);
  p2.previousTag = tag;
}

void LoadAddressDue(Linker& ln, Pass2& p2) { Emit(ln, p2, kNothingLoaded, 0); }

void Fail(Pass2& p2) { p2.failed = true; }

void PlainMapLine(Linker& ln, std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  WriteMapRaw(ln, line);
}

// ---- The module image of text modules ----

void EnsureImage(Pass2& p2, std::size_t locations) {
  if (p2.imageTags.size() < locations) {
    p2.imageTags.resize(locations, kNothingLoaded);
    p2.imageValues.resize(locations, 0);
  }
}

// A word goes out at once in direct mode, into the image otherwise.
void DataWord(Linker& ln, Pass2& p2, char tag, std::uint16_t value) {
  if (p2.direct) {
    EmitData(ln, p2, tag, value);
    p2.location += 1;
    return;
  }
  // A word past the module's length would land in the next module's place.
  if (p2.location + 2 > p2.sectionLength) {
    Fail(p2);
    return;
  }
  EnsureImage(p2, static_cast<std::size_t>(p2.location) + 2);
  p2.imageValues[p2.location] = static_cast<std::uint8_t>(value >> 8);
  p2.imageValues[p2.location + 1] = static_cast<std::uint8_t>(value & 0xFF);
  p2.imageTags[p2.location] = tag;
  p2.location += 2;
  p2.imageHolds = true;
}

std::uint16_t ImageWord(const Pass2& p2, int location) {
  return static_cast<std::uint16_t>((p2.imageValues[location] << 8) | p2.imageValues[location + 1]);
}

void WriteSymbols(Pass2& p2) {
  for (const SymbolItem& symbol : p2.symbols) {
    int length = p2.compressed ? 3 + static_cast<int>(symbol.name.size()) + (symbol.tag == 'J' ? 2 : 0)
                               : 5 + static_cast<int>(symbol.name.size()) + (symbol.tag == 'J' ? 4 : 0);
    int room = p2.compressed ? 1 : 6;
    if (p2.column + length + room > 72) {
      if (!p2.compressed) PutChecksum(p2);
      CloseRecord(p2);
    }
    Put(p2, symbol.tag);
    if (p2.compressed) {
      Put(p2, static_cast<char>(symbol.value >> 8));
      Put(p2, static_cast<char>(symbol.value & 0xFF));
    } else {
      PutHex(p2, symbol.value, 4);
    }
    PutText(p2, symbol.name);
    if (symbol.tag == 'J') {
      if (p2.compressed) {
        Put(p2, static_cast<char>(symbol.number >> 8));
        Put(p2, static_cast<char>(symbol.number & 0xFF));
      } else {
        PutHex(p2, symbol.number, 4);
      }
    }
  }
}

void CloseOutputModule(Linker& ln, Pass2& p2) {
  WriteSymbols(p2);
  if (p2.column > 1) {
    if (!p2.compressed) PutChecksum(p2);
    CloseRecord(p2);
  }
  std::string end(kRecordColumns, ' ');
  end[0] = ':';
  end.replace(1, 71, p2.endRecord);
  if (!p2.compressed) Identify(p2, end, p2.recordCounter);
  WriteRecord(p2, end);
  PlainMapLine(ln, "NUMBER OF RECORDS FOR MODULE" + RightAligned(p2.moduleName, 9) +
                       RightAligned("=", 2) + RightAligned(std::to_string(p2.recordCounter), 5));
  p2.totalRecords += p2.recordCounter;
  p2.recordCounter = 1;
  p2.moduleEnded = false;
  p2.symbols.clear();
  LoadAddressDue(ln, p2);
}

void FlushImage(Linker& ln, Pass2& p2) {
  if (ln.entryPoint != 0) {
    Emit(ln, p2, ln.entryRelocatable ? '2' : '1', ln.entryPoint);
    ln.entryPoint = 0;
  }
  if (p2.sectionLength != 0) {
    if (p2.location != p2.sectionLength) LoadAddressDue(ln, p2);
    p2.location = 0;
    if (!p2.direct) {
      EnsureImage(p2, static_cast<std::size_t>(p2.sectionLength) + 2);
      for (int at = 0; at < p2.sectionLength; at += 2) {
        p2.location = at;
        char tag = p2.imageTags[at];
        if (tag == kNothingLoaded) {
          LoadAddressDue(ln, p2);
        } else {
          EmitData(ln, p2, tag, ImageWord(p2, at));
        }
        p2.imageTags[at] = kNothingLoaded;
        p2.imageValues[at] = p2.imageValues[at + 1] = 0;
      }
      p2.location = 0;
      p2.imageHolds = false;
    }
  }
  if (p2.moduleEnded) CloseOutputModule(ln, p2);
}

// ---- Items ----

std::uint16_t Value(const Linker& ln, std::uint16_t object) {
  return object < kValueSlots ? ln.values[object] : 0;
}

bool Absolute(const Linker& ln, std::uint16_t object) {
  return object < kValueSlots && ln.absoluteFlags[object] != 0;
}

void PrepareEndRecord(Linker& ln, Pass2& p2, std::string_view name) {
  std::string end(kRecordColumns, ' ');
  end.replace(6, 8, name);
  end.replace(17, 8, ln.linkDate);
  end.replace(27, 8, ln.linkTime);
  end.replace(39, 8, "QVORDE  ");
  end.replace(49, 6, " v2.1 ");
  end.replace(57, 6, kLinkerBanner.substr(32, 6));
  p2.endRecord = end.substr(1, 71);
  p2.moduleEnded = true;
  p2.firstHeader = true;
}

void LinkerItem(Linker& ln, Pass2& p2, std::string_view item) {
  std::uint16_t object = StreamWord(item, 2);
  switch (item[1]) {
    case '0': {
      p2.moduleName = std::string(item.substr(2, 8));
      std::uint16_t segmentObject = StreamWord(item, 10);
      char tag = p2.compressed ? '\x01' : ln.outputHeader;
      Emit(ln, p2, tag, Value(ln, segmentObject));
      PutText(p2, p2.moduleName);
      if (p2.column > 72) Fail(p2);
      return;
    }
    case 'O':
      // A text module's words of the section before go out at that section's origin.
      if (p2.imageHolds) FlushImage(ln, p2);
      p2.sectionBase = p2.sectionOrigin = Value(ln, object);
      p2.sectionAbsolute = Absolute(ln, object);
      p2.location = 0;
      LoadAddressDue(ln, p2);
      return;
    case 'L':
      p2.sectionLength = Value(ln, object);
      return;
    case 'P':
      p2.programOrigin = Value(ln, object);
      p2.programAbsolute = Absolute(ln, object);
      return;
    case 'D':
      p2.dataOrigin = Value(ln, object);
      p2.dataAbsolute = Absolute(ln, object);
      return;
    case ':':
      PrepareEndRecord(ln, p2, item.substr(2, 8));
      return;
    default:
      Fail(p2);
  }
}

// The header items carry the module's length and its place in the section: adding up the lengths
// of the modules before it would miss the room that alignment leaves between modules, and a chain
// reopened for a segment made current again starts behind the modules already in its section.
// An unnamed continuation ("^") has such a place of its own, so it ends the module before it as
// a named extended module does.
void ModuleHeader(Linker& ln, Pass2& p2, std::string_view item) {
  std::uint16_t length = StreamWord(item, 1);
  std::uint16_t origin = StreamWord(item, 3);
  auto previousEnd = static_cast<std::uint16_t>(p2.sectionOrigin + p2.sectionLength);
  if (!p2.firstHeader) FlushImage(ln, p2);
  p2.firstHeader = false;
  p2.direct = item[0] != '0';
  p2.sectionOrigin = static_cast<std::uint16_t>(p2.sectionBase + origin);
  // Alignment can leave room between the two modules; the words must not close it up.
  if (p2.sectionOrigin != previousEnd) LoadAddressDue(ln, p2);
  p2.sectionLength = length;
  p2.location = 0;
}

void MaskedField(Linker& ln, Pass2& p2, std::string_view item) {
  char tag = item[0] == '$' ? '!' : item[0];
  bool carriesObject = tag == '!' || tag == '&';
  std::uint16_t object = carriesObject ? StreamWord(item, 1) : 0;
  std::size_t at = carriesObject ? 3 : 1;
  std::uint16_t word = StreamWord(item, at), mask = StreamWord(item, at + 2);
  std::uint16_t base = 0;
  bool absolute = false;
  if (tag == '%') {
    base = p2.programOrigin;
    absolute = p2.programAbsolute;
  } else if (tag == '#') {
    base = p2.dataOrigin;
    absolute = p2.dataAbsolute;
  } else {
    base = Value(ln, object);
    absolute = Absolute(ln, object);
  }
  if (!absolute) {
    PlainMapLine(ln, "RELOCATABLE ADDRESS IS NOT VALID; ");
    PlainMapLine(ln, "SEGMENTS SHOULD BE PLACED AT ABSOLUTE LOCATIONS.");
  }
  unsigned result = base + (word & mask);
  if (result > mask) {
    PlainMapLine(ln, std::string("ADDRESS SPACE TRUNCATED FOR TAG = ") + tag + " AT LOCATION " +
                         Hex4(static_cast<std::uint16_t>(p2.sectionOrigin + p2.location)) + ".");
    result &= mask;
  }
  EmitData(ln, p2, absolute ? 'B' : tag, static_cast<std::uint16_t>((word & ~mask) | result));
  p2.location += 1;
}

void ReferenceChain(Linker& ln, Pass2& p2, std::string_view item) {
  std::uint16_t head = StreamWord(item, 1);
  std::uint16_t symbol = StreamWord(item, 3);
  if (item[0] == 'X' || item[0] == 'Z')
    head = static_cast<std::uint16_t>(head + Value(ln, StreamWord(item, 5)) - p2.sectionOrigin);
  std::uint16_t value = Value(ln, symbol);
  char tag = Absolute(ln, symbol) ? 'B' : 'C';
  auto address = [&](int location) { return Hex4(static_cast<std::uint16_t>(p2.sectionOrigin + location)); };
  // A head at the module's end would patch a word of the next module's image.
  if (head >= p2.sectionLength) {
    PlainMapLine(ln, "BAD CHAIN FOR " + Hex4(value) + " TO " + address(head) + ".");
    Fail(p2);
    return;
  }
  EnsureImage(p2, static_cast<std::size_t>(p2.sectionLength) + 2);
  for (int at = head;;) {
    std::uint16_t stored = ImageWord(p2, at);
    bool last = stored == 0 && p2.imageTags[at] == 'B';
    int next = static_cast<std::uint16_t>(stored - p2.sectionOrigin);
    p2.imageValues[at] = static_cast<std::uint8_t>(value >> 8);
    p2.imageValues[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
    p2.imageTags[at] = tag;
    if (last) return;
    if (next > p2.sectionLength) {
      PlainMapLine(ln, "UNSUPPORTED INTER-SEGMENT LINK FOR " + Hex4(value) + " FROM " + address(at) +
                           " TO " + address(next) + ".");
      return;
    }
    if (next >= at) {
      PlainMapLine(ln, "ILLEGAL BACK CHAIN FOR " + Hex4(value) + " AT " + address(at) + ".");
      Fail(p2);
      return;
    }
    at = next;
  }
}

void SymbolRecord(Linker& ln, Pass2& p2, std::string_view item) {
  char tag = item[0];
  std::uint16_t value = StreamWord(item, 1);
  SymbolItem symbol{tag, value, std::string(item.substr(3, tag == 'I' ? 8 : 6))};
  if (tag == 'G' || tag == 'I') symbol.value = static_cast<std::uint16_t>(value + p2.programOrigin);
  if (tag == 'J') {
    symbol.number = StreamWord(item, 9);
    std::uint16_t base = symbol.number == 0 ? p2.dataOrigin : Value(ln, symbol.number);
    symbol.value = static_cast<std::uint16_t>(value + base);
  }
  p2.symbols.push_back(std::move(symbol));
}

// Data words: the value and whether it stays relocatable.
void RelocatedWord(Linker& ln, Pass2& p2, std::string_view item) {
  char tag = item[0];
  std::uint16_t word = StreamWord(item, 1);
  switch (tag) {
    case 'B':
      DataWord(ln, p2, 'B', word);
      return;
    case 'C':
      DataWord(ln, p2, p2.programAbsolute ? 'B' : 'C',
               static_cast<std::uint16_t>(word + p2.programOrigin));
      return;
    case 'T':
      DataWord(ln, p2, p2.dataAbsolute ? 'B' : 'C', static_cast<std::uint16_t>(word + p2.dataOrigin));
      return;
    case 'E': case 'N':
      DataWord(ln, p2, Absolute(ln, word) ? 'B' : 'C',
               static_cast<std::uint16_t>(Value(ln, word) + StreamWord(item, 3)));
      return;
    case 'R':
      for (std::uint16_t count = StreamWord(item, 3), i = 0; i < count && !p2.failed; ++i)
        DataWord(ln, p2, 'B', word);
      return;
    default:
      Fail(p2);
  }
}

void Item(Linker& ln, Pass2& p2, std::string_view item) {
  char tag = item[0];
  switch (tag) {
    case '!':
      LinkerItem(ln, p2, item);
      return;
    case '0': case 'K': case '^':
      ModuleHeader(ln, p2, item);
      return;
    case 'B': case 'C': case 'T': case 'E': case 'N': case 'R':
      RelocatedWord(ln, p2, item);
      return;
    case 'A': case 'P': case 'S': {
      int location = StreamWord(item, 1);
      if (location != p2.location) {
        p2.location = location;
        if (p2.direct) LoadAddressDue(ln, p2);
      }
      return;
    }
    case 'G': case 'H': case 'I': case 'J':
      SymbolRecord(ln, p2, item);
      return;
    default:
      break;
  }
  // What remains is for one mode only: the assembler's items need direct mode, chains the image.
  bool directItem = tag == '9' || tag == '*' || tag == '@' || tag == '%' || tag == '#' ||
                    tag == '$' || tag == '&';
  bool chainItem = tag == '3' || tag == 'V' || tag == 'X' || tag == 'Z';
  if ((directItem && !p2.direct) || (chainItem && p2.direct) || (!directItem && !chainItem)) {
    Fail(p2);
    return;
  }
  switch (tag) {
    case '9':
      // Kept relative to the module, so that a later "A" back to the module's own place is not
      // taken for the word right behind the absolute ones.
      p2.location = static_cast<std::uint16_t>(StreamWord(item, 1) - p2.sectionOrigin);
      Emit(ln, p2, '9', StreamWord(item, 1));
      return;
    case '*':
      Emit(ln, p2, '*', static_cast<std::uint16_t>(static_cast<unsigned char>(item[1]) << 8));
      p2.location += 1;
      return;
    case '@': {
      std::uint16_t word = StreamWord(item, 3);
      unsigned low = Value(ln, StreamWord(item, 1)) & 0xFF;
      unsigned byte = ((word >> 8) + (low & ~word & 0xFF)) & 0xFF;
      Emit(ln, p2, '*', static_cast<std::uint16_t>(byte << 8));
      p2.location += 1;
      return;
    }
    case '3': case 'V': case 'X': case 'Z':
      ReferenceChain(ln, p2, item);
      return;
    default:
      MaskedField(ln, p2, item);
  }
}

void ChainEnd(Linker& ln, Pass2& p2) {
  FlushImage(ln, p2);
  p2.location = 0;
  p2.firstHeader = true;
}

void CompletionLines(Linker& ln, const Pass2& p2) {
  PlainMapLine(ln, "");
  PlainMapLine(ln, "TOTAL CARDS PRINTED" + RightAligned("=", 20) +
                       RightAligned(std::to_string(p2.totalRecords), 5));
  PlainMapLine(ln, "");
  PlainMapLine(ln, "**** LINKING COMPLETED" + RightAligned(ln.linkDate, 12) +
                       RightAligned(ln.linkTime, 10));
}

}  // namespace

std::uint16_t StreamWord(std::string_view item, std::size_t offset) {
  if (offset + 1 >= item.size()) return 0;
  return static_cast<std::uint16_t>((static_cast<unsigned char>(item[offset]) << 8) |
                                    static_cast<unsigned char>(item[offset + 1]));
}

bool NextStreamItem(std::string_view& stream, std::string_view& item) {
  std::size_t length = StreamItemLength(stream);
  if (length == 0 || length > stream.size()) return false;
  item = stream.substr(0, length);
  stream.remove_prefix(length);
  return true;
}

void RunPass2(Linker& ln) {
  if (ln.load == nullptr) return;
  // Pass 2 writes plain lines; whatever the map holds pending goes out before them.
  if (!ln.mapLine.empty()) {
    WriteMapRaw(ln, ln.mapLine + "\n");
    ln.mapLine.clear();
  }
  Pass2 p2;
  p2.load = ln.load;
  p2.compressed = ln.compressed;
  for (const Stream& stream : ln.streams) {
    std::string_view rest = stream.bytes;
    std::string_view item;
    while (!p2.failed && !rest.empty()) {
      if (!NextStreamItem(rest, item)) {
        Fail(p2);
        break;
      }
      Item(ln, p2, item);
    }
    if (p2.failed) break;
    ChainEnd(ln, p2);
  }
  if (p2.failed || p2.column > 1) {
    AbortLink(ln);
    return;
  }
  CompletionLines(ln, p2);
}

}  // namespace quarn
