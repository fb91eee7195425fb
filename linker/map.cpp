// The link map written at the end of pass 1: the header with the file names and libraries, one
// section per segment with its modules, commons, definitions and unresolved references, and the
// summary of region lengths and counts.
#include <algorithm>

#include "linker/link.h"

namespace quarn {

namespace {

// Leaves its line open so that the next call, or WriteSummary after the last one, ends it. `first`
// is the caller's flag, shared by the calls of one summary.
void RegionLine(Linker& ln, bool& first, std::string_view label, int length) {
  if (!first) MapNewLine(ln);
  first = false;
  MapText(ln, "LENGTH OF REGION FOR ");
  MapText(ln, label);
  MapText(ln, Hex4(static_cast<unsigned>(length)));
}

// ---- The link map ----

// Names ascend, but a common never changes place: commons keep the order in which they appeared.
// Taking the head of the remaining list when it is a common, and otherwise the first of the
// smallest names among the remaining others, is the same as merging the commons, in their order,
// with the others sorted stably by name.
void SortSymbols(Linker& ln) {
  std::vector<int> others;
  for (std::size_t i = 0; i < ln.symbols.size(); ++i)
    if (!ln.symbols[i].common) others.push_back(static_cast<int>(i));
  // Stability matters because scoping allows several entries of one name: equal names stay in
  // definition order.
  std::stable_sort(others.begin(), others.end(),
                   [&](int a, int b) { return ln.symbols[a].name < ln.symbols[b].name; });
  std::vector<bool> taken(ln.symbols.size(), false);
  ln.sortedSymbols.clear();
  std::size_t head = 0, next = 0;
  // Symbols ZED, common C1, ABLE come out as ABLE, ZED, C1: the head stays on ZED until ZED itself
  // is taken, and only then reaches C1. While the result is short of the full count, an untaken
  // symbol remains, so `head` stays in range. An untaken head that is no common is itself still in
  // `others`, so `next` stays in range too.
  while (ln.sortedSymbols.size() < ln.symbols.size()) {
    while (taken[head]) ++head;
    int chosen = ln.symbols[head].common ? static_cast<int>(head) : others[next++];
    taken[chosen] = true;
    ln.sortedSymbols.push_back(chosen);
  }
}

// Counted from 1, so 1 means that nothing is pending on the line.
int MapColumn(const Linker& ln) { return static_cast<int>(ln.mapLine.size()) + 1; }

// Four entries to a line: three blanks between them, a new line once column 60 is passed.
void BeforeEntry(Linker& ln) {
  int column = MapColumn(ln);
  if (column == 1) return;
  // An entry is 17 characters wide while its module number fits three digits. The column is then
  // 18, 38 and 58 after the first three entries, which leaves room for another, and 78 after the
  // fourth, which ends the line.
  if (column <= 60) {
    MapText(ln, "   ");
  } else {
    // This can also turn the page, which leaves `ln.line` at 1; Definitions tests for that to
    // repeat its column heading.
    MapNewLine(ln);
  }
}

std::string Decimal(int value, int width) { return RightAligned(std::to_string(value), width); }

std::string Star(bool absolute) { return absolute ? "*" : " "; }

void MapHeader(Linker& ln) {
  if (!ln.moduleTable) {
    MapNewLine(ln);
  } else if (ln.newPage) {
    MapNewPage(ln);
  } else {
    MapSkipLines(ln, 4);
    MapNeedLines(ln, 16);
  }
  MapText(ln, "LINK MAP");
  MapNewLine(ln);
  MapNewLine(ln);
  MapText(ln, "CONTROL FILE = " + ln.controlName);
  // With text pending, skipping two lines ends that line and leaves one blank below it. If two
  // lines no longer fit, the text finishes the old page and the blank is dropped at the top of the
  // new one.
  MapSkipLines(ln, 2);
  MapText(ln, "LINKED OUTPUT FILE = " + ln.loadName);
  MapSkipLines(ln, 2);
  MapText(ln, "LIST FILE = " + ln.mapName);
  MapSkipLines(ln, 2);
  // The two widths are each one more than the word, so one blank follows the equals sign in both
  // cases.
  MapText(ln, "OUTPUT FORMAT =" + (ln.compressed ? RightAligned("COMPRESSED", 11)
                                                 : RightAligned("ASCII", 6)));
  if (!ln.libraries.empty() || !ln.sequentials.empty()) {
    MapSkipLines(ln, 2);
    MapText(ln, "LIBRARIES");
    MapSkipLines(ln, 2);
    MapText(ln, "NO" + RightAligned("ORGANIZATION", 15) + RightAligned("PATHNAME", 11));
    MapSkipLines(ln, 2);
    for (const Library& library : ln.libraries)
      MapLine(ln, library.identifier + RightAligned("RANDOM", 9) + std::string(9, ' ') + library.path);
    if (!ln.sequentials.empty()) {
      MapSkipLines(ln, 1);
      for (const SequentialLibrary& library : ln.sequentials)
        MapLine(ln, library.identifier + RightAligned("SEQUENTIAL", 13) + std::string(5, ' ') +
                        library.path);
    }
  }
  MapSkipLines(ln, 2);
  if (ln.entryMissing) MapLine(ln, "ENTRY SYMBOL" + RightAligned(ln.entryName, 7) + " NOT FOUND.");
}

// Labels are 11 characters wide for levels of one digit, which keeps the segment names that follow
// in one column.
std::string NodeLabel(const Node& node) {
  switch (node.kind) {
    case NodeKind::Procedure1: return "PROCEDURE 1";
    case NodeKind::Procedure2: return "PROCEDURE 2";
    case NodeKind::Task: return "PHASE 0    ";
    case NodeKind::Phase: break;
  }
  return "PHASE " + std::to_string(node.level) + "    ";
}

void ModuleHeading(Linker& ln) {
  MapText(ln, "MODULE" + RightAligned("NO", 6) + RightAligned("ORIGIN", 9) + RightAligned("LENGTH", 10) +
                  RightAligned("TYPE", 10) + RightAligned("DATE", 13) + RightAligned("TIME", 11) +
                  RightAligned("CREATOR", 12));
  MapNewLine(ln);
  MapNewLine(ln);
}

// Besides printing, this checks the addresses for having run past FFFF. Both section indexes of a
// module must be valid, even when it has no data, because both sections are looked up first.
void ModuleTable(Linker& ln, const Segment& segment) {
  MapNewLine(ln);
  bool wrapped = false;
  int previous = segment.origin, previousData = segment.origin;
  int lastModule = -1, firstData = -1;
  bool first = true;
  for (const ModuleRecord& module : segment.modules) {
    const Section& program = ln.sections[module.programSection];
    const Section& data = ln.sections[module.dataSection];
    bool hasData = module.dataLength != 0;
    // Asks for room for the program line and its $DATA line together. If that turns the page,
    // `ln.line` is 1 and the heading is printed again.
    if (hasData) MapNeedLines(ln, 2);
    if (first || ln.line == 1) ModuleHeading(ln);
    first = false;
    // The sum is cut to 16 bits on purpose, since the wrap is what the test below detects: offset
    // 0020 in a section at FFF0 gives 0010, which is lower than a predecessor at FFF0.
    int origin = static_cast<std::uint16_t>(module.origin + program.origin);
    MapLine(ln, Padded(module.name, 8) + Decimal(module.number, 4) + "    " + Hex4(origin) +
                    Star(ln.absoluteFlags[program.object] != 0) + "     " + Hex4(module.length) +
                    RightAligned(module.label, 15) + RightAligned(module.date, 11) +
                    RightAligned(module.time, 11) + RightAligned(module.creator, 9));
    if (origin < segment.origin || origin < previous) wrapped = true;
    previous = lastModule = origin;
    if (hasData) {
      // A heading printed after the room was requested takes lines of its own, so the page can
      // still turn between the two lines of a module.
      if (ln.line == 1) ModuleHeading(ln);
      int dataOrigin = static_cast<std::uint16_t>(module.dataOrigin + data.origin);
      MapLine(ln, "$DATA   " + Decimal(module.number, 4) + "    " + Hex4(dataOrigin) +
                      Star(ln.absoluteFlags[data.object] != 0) + "     " + Hex4(module.dataLength));
      if (dataOrigin < segment.origin || dataOrigin < previousData) wrapped = true;
      previousData = dataOrigin;
      if (firstData < 0) firstData = dataOrigin;
    }
  }
  // Data is expected above the program parts: a last module at 3000 with the first data at 2000
  // counts as wrapped. Both variables start at -1, so a segment without data passes.
  if (firstData >= 0 && lastModule > firstData) wrapped = true;
  if (wrapped) {
    // WriteSummary reads this flag and then reports the program as too long instead of listing
    // region lengths.
    ln.tooLong = true;
    MapSkipLines(ln, 1);
    ReportMessage(ln, Message::AddressSpaceOverflow);
  }
}

void CommonTable(Linker& ln, int segment) {
  bool first = true, wrapped = false;
  for (int index : ln.sortedSymbols) {
    const Symbol& common = ln.symbols[index];
    if (!common.common || common.segment != segment) continue;
    if (first || ln.line == 1) {
      MapSkipLines(ln, 3);
      MapNeedLines(ln, 6);
      MapText(ln, "COMMON" + RightAligned("NO", 6) + RightAligned("ORIGIN", 9) + RightAligned("LENGTH", 10));
      MapNewLine(ln);
      MapNewLine(ln);
      first = false;
    }
    std::string text = common.name;
    // Module number 0 prints as blanks of the same width, so the later columns stay in line.
    text += common.module != 0 ? Decimal(common.module, 6) : std::string(6, ' ');
    text += "    " + Hex4(ln.values[common.object]) + Star(ln.absoluteFlags[common.object] != 0);
    if (common.commonSection >= 0 && ln.sections[common.commonSection].length != 0) {
      std::uint16_t length = ln.sections[common.commonSection].length;
      text += "     " + Hex4(length);
      // The sum is formed as an int and does not wrap: F000 with length 0FFF gives FFFF and
      // passes, while length 1000 gives 10000 and is flagged.
      if (ln.values[common.object] + length > 0xFFFF) wrapped = true;
    }
    MapLine(ln, text);
  }
  if (wrapped) {
    ln.tooLong = true;
    MapSkipLines(ln, 1);
    ReportMessage(ln, Message::AddressSpaceOverflow);
  }
}

// The first group is 17 characters wide and each later one 20, matching an entry and the three
// blanks that BeforeEntry puts ahead of the next.
void DefinitionHeading(Linker& ln) {
  std::string text = " NAME" + RightAligned("VALUE", 9) + RightAligned("NO", 3);
  for (int i = 0; i < 3; ++i)
    text += RightAligned("NAME", 8) + RightAligned("VALUE", 9) + RightAligned("NO", 3);
  MapText(ln, text);
  MapNewLine(ln);
  MapNewLine(ln);
}

void Definitions(Linker& ln, int segment) {
  bool first = true;
  for (int index : ln.sortedSymbols) {
    const Symbol& symbol = ln.symbols[index];
    if (!symbol.defined || symbol.common || symbol.segment != segment) continue;
    if (first) {
      MapSkipLines(ln, 4);
      // Keeps the title, the column heading and the first entries on one page.
      MapNeedLines(ln, 9);
      if (ln.line == 1) MapNewLine(ln);
      MapText(ln, RightAligned("D E F I N I T I O N S", 50));
      MapNewLine(ln);
      MapNewLine(ln);
      DefinitionHeading(ln);
      first = false;
    }
    BeforeEntry(ln);
    if (ln.line == 1 && MapColumn(ln) == 1) DefinitionHeading(ln);
    // The leading star marks a definition that is not referenced; the star after the value marks
    // an absolute one.
    MapText(ln, Star(!symbol.referenced) + symbol.name + (symbol.needsSearch ? "[]" : "  ") +
                    Hex4(ln.values[symbol.object]) + Star(ln.absoluteFlags[symbol.object] != 0) +
                    Decimal(symbol.module, 3));
  }
  if (!first && MapColumn(ln) != 1) MapNewLine(ln);
}

// Runs even when the module table is off, because it also collects the names that WriteSummary
// counts.
void Unresolved(Linker& ln, int segment) {
  bool first = true;
  for (int index : ln.sortedSymbols) {
    const Symbol& symbol = ln.symbols[index];
    if (symbol.defined || symbol.common || symbol.secondary || !symbol.referenced ||
        symbol.segment != segment)
      continue;
    if (first) {
      if (ln.moduleTable) MapSkipLines(ln, 4);
      MapNeedLines(ln, 9);
      if (ln.line == 1) MapNewLine(ln);
      MapText(ln, RightAligned("U N R E S O L V E D   R E F E R E N C E S", 60));
      if (ln.moduleTable) {
        MapSkipLines(ln, 3);
      } else {
        MapNewLine(ln);
      }
      first = false;
    }
    BeforeEntry(ln);
    MapText(ln, " " + symbol.name + std::string(7, ' ') + Decimal(symbol.module, 3));
    // The list is only appended to, so writing the map twice for one Linker would count each name
    // twice.
    ln.unresolvedNames.push_back(symbol.name);
  }
  if (!first && MapColumn(ln) != 1) MapNewLine(ln);
}

void SegmentSection(Linker& ln, int index) {
  const Segment& segment = ln.segments[index];
  const Node& node = ln.nodes[segment.node];
  if (ln.moduleTable) {
    if (ln.newPage) {
      // MapNewPage does nothing when only the page header has been written, so no empty page
      // appears.
      MapNewPage(ln);
      MapNewLine(ln);
    } else {
      MapNeedLines(ln, 9);
      MapSkipLines(ln, 3);
    }
  }
  std::string heading = NodeLabel(node) + RightAligned(segment.name, 9) +
                        RightAligned("MODULE  ORIGIN = ", 19) + Hex4(segment.origin) +
                        RightAligned("LENGTH = ", 13) + Hex4(segment.length);
  // An entry point of 0 is treated as none and is not shown.
  if (node.kind == NodeKind::Task && ln.entryPoint != 0)
    heading += RightAligned("ENTRY = ", 13) + Hex4(ln.entryPoint);
  MapLine(ln, heading);
  if (ln.moduleTable) {
    ModuleTable(ln, segment);
    CommonTable(ln, index);
    Definitions(ln, index);
  }
  Unresolved(ln, index);
}

// Writes a node's segments, then everything below it, then its next sibling. The abort flag is
// tested once per node, so the segments of a node already begun are still written.
void MapNodes(Linker& ln, int node) {
  for (int at = node; at >= 0 && !ln.aborted; at = ln.nodes[at].nextSibling) {
    for (int segment : ln.nodes[at].segments) SegmentSection(ln, segment);
    if (ln.nodes[at].firstChild >= 0) MapNodes(ln, ln.nodes[at].firstChild);
  }
}

}  // namespace

void WriteLinkMap(Linker& ln) {
  // Must come first, since the tables of every segment walk `sortedSymbols`.
  SortSymbols(ln);
  MapHeader(ln);
  // Only nodes linked to node 0 as siblings or descendants are reached.
  if (!ln.nodes.empty()) MapNodes(ln, 0);
}

// Must follow WriteLinkMap, which sets `tooLong` and fills `unresolvedNames`.
void WriteSummary(Linker& ln) {
  MapSkipLines(ln, 2);
  if (ln.tooLong) {
    // Reported before the count below is printed, so the count includes this message.
    ReportMessage(ln, Message::ProgramTooLong);
  } else {
    bool first = true;
    if (ln.procedure1 >= 0) RegionLine(ln, first, "PROCEDURE 1      = ", ln.nodes[ln.procedure1].length);
    if (ln.procedure2 >= 0) RegionLine(ln, first, "PROCEDURE 2      = ", ln.nodes[ln.procedure2].length);
    RegionLine(ln, first, "TASK             = ", ln.taskRegion);
  }
  // Ends the open region line; after the message, which ended its own line, it leaves a blank one.
  MapNewLine(ln);
  MapSkipLines(ln, 1);
  // The count covers errors as well as warnings, since each numbered message raises it.
  if (ln.messageCount > 0)
    MapLine(ln, "NUMBER OF WARNINGS MESSAGES PRINTED   =" +
                    RightAligned(std::to_string(ln.messageCount), 5));
  if (!ln.unresolvedNames.empty())
    MapLine(ln, "NUMBER OF UNRESOLVED REFERENCES       =" +
                    RightAligned(std::to_string(ln.unresolvedNames.size()), 5));
  if (ln.fatal) {
    // This text stays pending in `mapLine` with no line end, so it reaches the file only when a
    // later call ends the line.
    MapText(ln, "**** ");
    MapText(ln, kFatalLine);
    return;
  }
  // Lines written by WriteMapRaw are not counted by the paging, so room for them is reserved
  // beforehand: three segments ask for seven lines.
  MapSkipLines(ln, 1);
  // Pass 2 adds one line per output module and the completion lines.
  MapNeedLines(ln, static_cast<int>(ln.segments.size()) + 4);
}

}  // namespace quarn
