// Services that every part of pass 1 leans on: the numbered messages of the map, the map's paging,
// the heap checks, object numbers, the symbol table and the phase tree with its record streams.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "linker/link.h"
#include "platform/clock.h"

namespace quarn {

namespace {

struct MessageText {
  int code;
  std::string_view text;
};

// Codes not listed here are consistency checks and end the run with the aborting text.
constexpr MessageText kMessages[] = {
    {1, "PHASE LEVEL EXPECTED"},
    {2, "INVALID LEVEL FOR PHASE"},
    {3, "PHASE NAME TRUNCATED"},
    {13, "PHASE NAME TRUNCATED"},
    {4, "ENTRY NAME TRUNCATED"},
    {5, "MEMBER NAME TRUNCATED"},
    {6, "COMMON NAME TRUNCATED"},
    {7, "ATTEMPT TO REDEFINE COMMON ORIGIN"},
    {8, "MEMBER NAME TOO LONG"},
    {59, "MEMBER NAME TOO LONG"},
    {9, "'(' EXPECTED"},
    {10, "PROCEDURE NAME TRUNCATED"},
    {11, "TASK OR PHASE 0 IS ALREADY DEFINED"},
    {12, "TASK OR PHASE 0 IS ALREADY DEFINED"},
    {14, "NO PHASE IS DEFINED"},
    {58, "NO PHASE IS DEFINED"},
    {16, "COMMON ORIGIN HAS ALREADY BEEN SET"},
    {17, "NO TASK PHASE IS DEFINED"},
    {19, "ERROR IN INCLUDE ARGUMENT LIST"},
    {20, "NO PROCEDURE, TASK, OR PHASE IS ESTABLISHED"},
    {35, "ADDRESS SPACE HAS OVERFLOWED IN THIS MODULE"},
    {50, "UNRECOGNIZED COMMAND"},
    {53, "PREMATURE END OF CONTROL FILE"},
    {55, "UNRECOGNIZED FORMAT"},
    {60, "FIRST PHASE HAS ALREADY BEEN DEFINED"},
    {62, "INVALID VALUE FOR LINES PER PAGE"},
    {63, "MINIMUM NUMBER OF LINES PER PAGE IS 16"},
    {65, "PROGRAM LENGTH EXCEEDS >10000 BYTES"},
    {66, "ALIGNMENT VALUE MUST BE IN THE RANGE 0..15"},
    {70, "INTERNAL LINKER ERROR IN AUTOCALL"},
    {200, "CAN'T OPEN FILE"},
    {206, "CAN'T INCLUDE MEMBER"},
    {208, "OVERWRITTEN SEGMENTS IN MODULE"},
};

std::string_view MessageFor(int code) {
  for (const MessageText& entry : kMessages)
    if (entry.code == code) return entry.text;
  return {};
}

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

void BuildPageHeader(Linker& ln) {
  DateTime now = CurrentDateTime();
  ln.linkDate = TwoDigits(now.month) + "/" + TwoDigits(now.day) + "/" + TwoDigits(now.year);
  ln.linkTime = TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
  std::string header(74, ' ');
  header.replace(0, kLinkerBanner.size(), kLinkerBanner);
  header.replace(39, 8, ln.linkDate);
  header.replace(49, 8, ln.linkTime);
  header.replace(70, 4, "PAGE");
  ln.pageHeader = header;
}

void WriteRaw(Linker& ln, std::string_view text) {
  if (ln.map != nullptr) std::fwrite(text.data(), 1, text.size(), ln.map);
}

}  // namespace

void FreeBlock::operator()(void* block) const { std::free(block); }

bool NextSourceLine(LineSource& source, std::string_view& line) {
  if (source.file != nullptr) return NextLine(*source.file, line);
  return NextLineOf(source.memory, line);
}

std::string Padded(std::string_view text, std::size_t width) {
  std::string result(text.substr(0, width));
  result.resize(width, ' ');
  return result;
}

std::string RightAligned(std::string_view text, int width) {
  std::string result;
  if (static_cast<int>(text.size()) < width) result.assign(width - text.size(), ' ');
  result.append(text);
  return result;
}

std::string Hex4(unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int i = 3; i >= 0; --i, value >>= 4) text[i] = kDigits[value & 0xF];
  return text;
}

// The signed arithmetic is the rule: a counter of 0 rounds up to a whole step, not to 0.
std::uint16_t RoundUp(std::uint16_t counter, int exponent) {
  if (exponent <= 0) return counter;
  int power = 1 << exponent;
  int value = static_cast<std::int16_t>(counter);
  return static_cast<std::uint16_t>(power * ((value - 1) / power + 1));
}

// ---- Map lines and paging ----

void MapText(Linker& ln, std::string_view text) { ln.mapLine.append(text); }

void MapNewLine(Linker& ln) {
  ln.mapLine.push_back('\n');
  WriteRaw(ln, ln.mapLine);
  ln.mapLine.clear();
  ln.line += 1;
  MapNeedLines(ln, 1);
}

void MapNeedLines(Linker& ln, int count) {
  if (ln.line + count > ln.linesPerPage) MapNewPage(ln);
}

void MapNewPage(Linker& ln) {
  if (ln.line == 1) return;
  // Text already on the line belongs to the page it began on; the header must not run into it.
  if (!ln.mapLine.empty()) {
    ln.mapLine.push_back('\n');
    WriteRaw(ln, ln.mapLine);
    ln.mapLine.clear();
  }
  ln.mapLine.push_back('\f');
  ln.line = 0;
  ln.page += 1;
  char number[16];
  std::snprintf(number, sizeof number, "%4d", ln.page);
  MapText(ln, ln.pageHeader);
  MapText(ln, number);
  MapNewLine(ln);
}

void MapSkipLines(Linker& ln, int count) {
  MapNeedLines(ln, count);
  // Only blank lines are held back at the top of a page; a line with text on it still ends.
  if (ln.line == 1 && ln.mapLine.empty()) return;
  for (int i = 0; i < count; ++i) MapNewLine(ln);
}

void MapLine(Linker& ln, std::string_view text) {
  MapText(ln, text);
  MapNewLine(ln);
}

// ---- Messages ----

void AbortLink(Linker& ln) {
  if (ln.aborted) return;
  if (ln.console != nullptr) WriteLine(*ln.console, kAbnormalEnd);
  // The map keeps what was written before; the pending part of a line goes out with the text.
  ln.mapLine.append(kAbnormalEnd);
  ln.mapLine.push_back('\n');
  WriteRaw(ln, ln.mapLine);
  ln.mapLine.clear();
  ln.aborted = true;
}

void ReportMessage(Linker& ln, int code) {
  if (ln.aborted) return;
  ln.messageCount += 1;
  MapText(ln, std::to_string(ln.messageCount & 0xFFFF));
  MapText(ln, " ---->");
  std::string_view text = MessageFor(code);
  switch (code) {
    case 40: case 41: case 42: case 43:
      MapText(ln, "TOO MANY SYMBOLS HAVE BEEN DEFINED.");
      MapNewLine(ln);
      AbortLink(ln);
      return;
    case -99: {
      char status[16];
      std::snprintf(status, sizeof status, "%02X", ln.fileStatus & 0xFFFF);
      MapText(ln, "PC ERROR >");
      MapText(ln, status);
      ln.fileStatus = 0;
      break;
    }
    case -68:
      MapText(ln, "COMMON ORIGIN WAS NOT DEFINED");
      MapNewLine(ln);
      ReportMessage(ln, -5);
      return;
    case -102: case -101: case -100: case -43: case -30:
      MapText(ln, "THE INPUT OBJECT MODULE HAS BEEN DAMAGED");
      MapNewLine(ln);
      ReportMessage(ln, -5);
      return;
    case -47: case -16:
      MapText(ln, "TASK OR PHASE 0 MUST BE DEFINED ");
      MapNewLine(ln);
      MapLine(ln, "BEFORE OVERLAY.");
      ReportMessage(ln, -5);
      return;
    case 200: case 206: case 208:
      MapText(ln, text);
      if (text.size() + ln.messageName.size() > 77) {
        MapNewLine(ln);
      } else {
        MapText(ln, " ");
      }
      MapText(ln, ln.messageName);
      break;
    default:
      if (text.empty()) {
        MapText(ln, "FATAL ERROR DETECTED -- * LINKER ABORTING *");
        MapNewLine(ln);
        AbortLink(ln);
        return;
      }
      MapText(ln, text);
      if (code == 53) ln.fatal = true;
      break;
  }
  MapText(ln, ".");
  MapNewLine(ln);
}

void* AllocateChecked(Linker& ln, long bytes) {
  if (bytes <= 0) {
    MapLine(ln, "****HEAP SIZE REQUESTED INVALID****");
    AbortLink(ln);
    return nullptr;
  }
  void* block = std::calloc(1, static_cast<std::size_t>(bytes));
  if (block == nullptr) {
    MapLine(ln, "****HEAP FULL ERROR****");
    AbortLink(ln);
  }
  return block;
}

// ---- Start and end of pass 1 ----

void InitPass1(Linker& ln) {
  ln.buckets.fill(-1);
  ln.replacementRoom = 10;
  ln.replacements.reset(static_cast<Replacement*>(AllocateChecked(ln, 10 * sizeof(Replacement))));
  BuildPageHeader(ln);
  // The first header has no form feed before it: the map starts with it.
  ln.line = 0;
  MapText(ln, ln.pageHeader);
  char number[16];
  std::snprintf(number, sizeof number, "%4d", ln.page);
  MapText(ln, number);
  MapNewLine(ln);
  MapText(ln, "COMMAND LIST");
  MapNewLine(ln);
  MapNewLine(ln);
}

void ReleasePass1(Linker& ln) {
  ln.replacements.reset();
  ln.replacementCount = ln.replacementRoom = 0;
}

// ---- Object numbers and symbols ----

int NewObjectNumber(Linker& ln, int exhaustedCode) {
  if (ln.objectCounter > kValueSlots - 1) {
    ReportMessage(ln, exhaustedCode);
    return 0;
  }
  return ln.objectCounter++;
}

int SymbolBucket(std::string_view name) {
  std::string padded = Padded(name, 6);
  unsigned second = static_cast<unsigned char>(padded[1]);
  unsigned sixth = static_cast<unsigned char>(padded[5]);
  return static_cast<int>((second * 64 + sixth) % kSymbolBuckets);
}

bool IsBelow(const Linker& ln, int node, int ancestor) {
  for (int at = node; at >= 0; at = ln.nodes[at].parent)
    if (at == ancestor) return true;
  return false;
}

int CurrentSegment(const Linker& ln) {
  if (ln.currentNode < 0) return -1;
  return ln.nodes[ln.currentNode].segments.back();
}

// Procedures and the task lie on every branch; a phase's symbols only on the branches below it.
bool VisibleFrom(const Linker& ln, int symbol, int fromNode) {
  int owner = ln.symbols[symbol].segment;
  if (owner < 0 || fromNode < 0) return true;
  int node = ln.segments[owner].node;
  if (ln.nodes[node].kind != NodeKind::Phase) return true;
  return IsBelow(ln, fromNode, node);
}

int FindVisibleSymbol(Linker& ln, std::string_view name, int fromNode) {
  std::string padded = Padded(name, 6);
  for (int at = ln.buckets[SymbolBucket(padded)]; at >= 0; at = ln.symbols[at].bucketNext)
    if (ln.symbols[at].name == padded && VisibleFrom(ln, at, fromNode)) return at;
  return -1;
}

int FindAnySymbol(Linker& ln, std::string_view name) {
  std::string padded = Padded(name, 6);
  for (int at = ln.buckets[SymbolBucket(padded)]; at >= 0; at = ln.symbols[at].bucketNext)
    if (ln.symbols[at].name == padded) return at;
  return -1;
}

int InsertSymbol(Linker& ln, std::string_view name, int segment) {
  int object = NewObjectNumber(ln, 40);
  if (ln.aborted) return -1;
  Symbol symbol;
  symbol.name = Padded(name, 6);
  symbol.object = object;
  symbol.segment = segment;
  int bucket = SymbolBucket(symbol.name);
  symbol.bucketNext = ln.buckets[bucket];
  ln.symbols.push_back(symbol);
  ln.buckets[bucket] = static_cast<int>(ln.symbols.size()) - 1;
  return ln.buckets[bucket];
}

// A reference reuses the entry of the name that is visible from its segment, or makes one there.
int ReferenceSymbol(Linker& ln, int segment, const std::string& name, bool secondary) {
  int symbol = FindVisibleSymbol(ln, name, ln.segments[segment].node);
  if (symbol < 0) {
    symbol = InsertSymbol(ln, name, segment);
    if (ln.aborted) return -1;
    ln.symbols[symbol].module = ln.moduleNumber;
    ln.symbols[symbol].secondary = secondary;
  }
  Symbol& entry = ln.symbols[symbol];
  entry.referenced = true;
  if (!secondary) {
    entry.secondary = false;
    if (!entry.defined && !entry.common) entry.needsSearch = true;
  }
  return symbol;
}

// A definition takes over the newest reference of its name when that reference lies on its own
// branch (below it, or in a procedure or the task above it); otherwise it gets an entry of its
// own, which later look-ups find first. A second visible definition is listed, not counted.
void DefineSymbol(Linker& ln, int segment, const std::string& name, std::uint16_t value,
                  bool absolute, int section) {
  int node = ln.segments[segment].node;
  int earlier = -1;
  int reference = -1;
  for (int at = ln.buckets[SymbolBucket(name)]; at >= 0; at = ln.symbols[at].bucketNext) {
    const Symbol& entry = ln.symbols[at];
    if (entry.name != name || entry.common) continue;
    if (entry.defined && earlier < 0 && VisibleFrom(ln, at, node)) earlier = at;
    if (!entry.defined && reference < 0) reference = at;
  }
  if (earlier >= 0) {
    MapLine(ln, "----->SYMBOL" + RightAligned(name, 7) + RightAligned("IN MODULE", 10) +
                    RightAligned(std::to_string(ln.moduleNumber), 4) + " HAS ALREADY BEEN DEFINED" +
                    RightAligned("IN MODULE", 10) +
                    RightAligned(std::to_string(ln.symbols[earlier].module), 4) + ".");
  }
  int symbol = -1;
  if (reference >= 0) {
    int owner = ln.segments[ln.symbols[reference].segment].node;
    if (IsBelow(ln, owner, node)) {
      symbol = reference;
      ln.symbols[symbol].segment = segment;   // a reference from below moves up to the definer
    } else if (ln.nodes[owner].kind != NodeKind::Phase && IsBelow(ln, node, owner)) {
      symbol = reference;
    }
  }
  if (symbol < 0) {
    symbol = InsertSymbol(ln, name, segment);
    if (ln.aborted) return;
  }
  Symbol& entry = ln.symbols[symbol];
  // The search flag stays: the map marks names that were wanted before a module defined them.
  entry.defined = true;
  entry.module = ln.moduleNumber;
  entry.section = section;
  entry.absolute = absolute;
  if (name == "$DATA ") entry.specialData = true;
  ln.values[entry.object] = value;
  ln.absoluteFlags[entry.object] = absolute ? 1 : 0;
}

// ---- The phase tree, sections and streams ----

int NewSection(Linker& ln, int segment, bool originGiven, std::uint16_t origin) {
  Section section;
  section.object = NewObjectNumber(ln, 41);
  if (ln.aborted) return -1;
  if (NewObjectNumber(ln, 41) == 0 || ln.aborted) return -1;
  section.segment = segment;
  section.originGiven = originGiven;
  section.origin = origin;
  ln.sections.push_back(section);
  return static_cast<int>(ln.sections.size()) - 1;
}

int NewSegment(Linker& ln, int node, std::string_view name) {
  Segment segment;
  segment.name = Padded(name, 8);
  segment.node = node;
  segment.object = NewObjectNumber(ln, 42);
  if (ln.aborted) return -1;
  int index = static_cast<int>(ln.segments.size());
  ln.segments.push_back(segment);
  int program = NewSection(ln, index, false, 0);
  int data = NewSection(ln, index, ln.latestOriginGiven, ln.latestOrigin);
  if (ln.aborted) return -1;
  ln.segments[index].program = program;
  ln.segments[index].data = data;
  ln.segments[index].programSections.push_back(program);
  ln.segments[index].dataSections.push_back(data);
  ln.nodes[node].segments.push_back(index);
  return index;
}

int NewNode(Linker& ln, NodeKind kind, int level, int parent) {
  Node node;
  node.kind = kind;
  node.level = level;
  node.parent = parent;
  ln.nodes.push_back(node);
  int index = static_cast<int>(ln.nodes.size()) - 1;
  if (parent >= 0) {
    int* link = &ln.nodes[parent].firstChild;
    while (*link >= 0) link = &ln.nodes[*link].nextSibling;
    *link = index;
  }
  return index;
}

std::string WordBytes(std::uint16_t value) {
  std::string bytes(2, '\0');
  bytes[0] = static_cast<char>(value >> 8);
  bytes[1] = static_cast<char>(value & 0xFF);
  return bytes;
}

namespace {

std::string SectionStartItem(const Linker& ln, int section) {
  std::uint16_t object = static_cast<std::uint16_t>(ln.sections[section].object);
  return std::string("!O") + WordBytes(object) + "!L" + WordBytes(object + 1);
}

// A stream begins with the section its items fill and the segment's current program and data
// sections, so that pass 2 can read any chain on its own.
int OpenStream(Linker& ln, int segment, bool program, int section) {
  Stream stream;
  stream.segment = segment;
  stream.program = program;
  stream.section = section;
  const Segment& owner = ln.segments[segment];
  stream.bytes = SectionStartItem(ln, section);
  stream.bytes += "!P" + WordBytes(static_cast<std::uint16_t>(ln.sections[owner.program].object));
  stream.bytes += "!D" + WordBytes(static_cast<std::uint16_t>(ln.sections[owner.data].object));
  ln.streams.push_back(std::move(stream));
  return static_cast<int>(ln.streams.size()) - 1;
}

}  // namespace

void PutItem(Linker& ln, int segment, bool program, int section, std::string_view bytes) {
  Segment& owner = ln.segments[segment];
  int& open = program ? owner.programStream : owner.dataStream;
  if (open < 0) open = OpenStream(ln, segment, program, section);
  Stream& stream = ln.streams[open];
  if (stream.section != section) [[unlikely]] {
    stream.bytes += SectionStartItem(ln, section);
    stream.section = section;
  }
  stream.bytes.append(bytes.data(), bytes.size());
}

void CloseStreams(Linker& ln, int segment) {
  if (segment < 0) return;
  ln.segments[segment].programStream = -1;
  ln.segments[segment].dataStream = -1;
}

void WriteSegmentStart(Linker& ln, int segment) {
  Segment& owner = ln.segments[segment];
  std::string item = "!0" + owner.name + WordBytes(static_cast<std::uint16_t>(owner.object));
  PutItem(ln, segment, true, owner.program, item);
  owner.nameStream = owner.programStream;
  owner.nameItem = ln.streams[owner.programStream].bytes.size() - item.size() + 2;
}

// A segment made current again opens new chains after those of the segments between; pass 2
// writes one output module per segment, so each segment's chains are brought together, in the
// order the segments were made, and its last chain closes its output module.
void EndOutputModules(Linker& ln) {
  for (Segment& segment : ln.segments) segment.programStream = segment.dataStream = -1;
  std::stable_sort(ln.streams.begin(), ln.streams.end(),
                   [](const Stream& a, const Stream& b) { return a.segment < b.segment; });
  for (std::size_t stream = 0; stream < ln.streams.size(); ++stream) {
    int segment = ln.streams[stream].segment;
    bool last = stream + 1 == ln.streams.size() || ln.streams[stream + 1].segment != segment;
    if (last) ln.streams[stream].bytes += "!:" + ln.segments[segment].name;
  }
}

}  // namespace quarn
