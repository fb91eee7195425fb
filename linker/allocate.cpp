// The end of pass 1: the last library searches, the address of every segment, section, common and
// symbol, and the entry point; then the map is written.
#include <algorithm>

#include "linker/link.h"

namespace quarn {

namespace {

// Turns the section lengths gathered while modules were read into 16-bit addresses. EndPass1
// drives the work, and AssignAddresses walks the node tree from PlaceNode through PlaceSegment to
// PlaceSection, handing a running counter down and back while one GlobalCommons travels along by
// reference. Results land in ln.values and ln.absoluteFlags, two tables indexed by the same object
// number. Chained commons and then symbols are settled after the walk, because both need section
// origins that are final. Once ln.aborted is set the walk unwinds without placing anything more.
struct Placement {
  int start = 0;
  int end = 0;
};

// A section owns two neighbouring objects: its origin at section.object and its length at
// section.object + 1. The length is flagged absolute in both cases, since it does not change with
// the load address. Set section.origin before calling.
void StoreSection(Linker& ln, Section& section, bool absolute) {
  ln.values[section.object] = section.origin;
  ln.absoluteFlags[section.object] = absolute ? 1 : 0;
  ln.values[section.object + 1] = section.length;
  ln.absoluteFlags[section.object + 1] = 1;
}

// One run of commons laid out from the same global origin. It spans segments, so with base 0xA000
// a common of length 0x10 goes to 0xA000 and the next one, even in another segment, to 0xA010.
struct GlobalCommons {
  bool started = false;
  std::uint16_t base = 0;
  std::uint16_t next = 0;
};

// Places one section at the running counter, unless a command fixed it; returns its absolute flag.
bool PlaceSection(Linker& ln, int index, int& counter, GlobalCommons& global) {
  Section& section = ln.sections[index];
  int common = section.commonSymbol;
  bool absolute = false;
  // The order of these tests is the precedence: a chained common waits even if an origin is also
  // known, and the running counter is used when nothing else fixes the section.
  if (common >= 0 && ln.symbols[common].followsPredecessor) {
    return false;   // placed after its predecessor, once every segment is placed
  } else if (common >= 0 && ln.symbols[common].commonOriginGiven) {
    // CommandCommon stored the operand of COMMON in the symbol's value, so here the section takes
    // its origin from the symbol.
    section.origin = ln.values[ln.symbols[common].object];
    absolute = true;
  } else if (section.originGiven) {
    absolute = true;
  } else if (common >= 0 && section.fromGlobalOrigin) {
    // Just the latest base is remembered, so a different globalOrigin starts a new run at that
    // address.
    if (!global.started || global.base != section.globalOrigin) {
      global.started = true;
      global.base = global.next = section.globalOrigin;
    }
    section.origin = global.next;
    global.next = static_cast<std::uint16_t>(global.next + section.length);
    absolute = true;
  } else {
    // This branch alone moves the counter. Sections with a fixed origin therefore add nothing to
    // the segment's length.
    counter = RoundUp(static_cast<std::uint16_t>(counter), section.alignment);
    section.origin = static_cast<std::uint16_t>(counter);
    counter += section.length;
  }
  StoreSection(ln, section, absolute);
  if (common >= 0) {
    // The common's symbol must show the same address and flag as its section, because
    // CompleteSymbols skips commons.
    ln.values[ln.symbols[common].object] = section.origin;
    ln.absoluteFlags[ln.symbols[common].object] = absolute ? 1 : 0;
  }
  return absolute;
}

// Looks for overlaps among the absolute sections of one segment. After sorting by start, a
// comparison with the previous end is enough. An end is one past the last byte, so 0x100-0x120
// followed by 0x120-0x130 passes, while a start of 0x11F is reported. The check stops at the first
// finding.
void CheckPlacements(Linker& ln, int segment, std::vector<Placement>& placements) {
  if (placements.size() > static_cast<std::size_t>(kMaxPlacements)) {
    ReportMessage(ln, Message::TooManyPlacements);
    return;
  }
  std::stable_sort(placements.begin(), placements.end(),
                   [](const Placement& a, const Placement& b) { return a.start < b.start; });
  int previousEnd = -1;
  for (const Placement& placement : placements) {
    // The ends are ints so that this can be seen: origin 0xFFF0 with length 0x20 ends at 0x10010.
    // An end of exactly 0x10000 still fits.
    if (placement.end > 0x10000) {
      MapSkipLines(ln, 1);
      ReportMessage(ln, Message::AddressSpaceOverflow);
      return;
    }
    if (placement.start < previousEnd) {
      ln.messageName = ln.segments[segment].name;
      ReportMessage(ln, Message::OverwrittenSegments);
      // Extended modules place words by absolute load addresses of their own.
      if (!ln.extendedRead) ln.fatal = true;
      return;
    }
    previousEnd = placement.end;
  }
}

int PlaceSegment(Linker& ln, int index, int counter, GlobalCommons& global) {
  Segment& segment = ln.segments[index];
  int start = counter;
  segment.origin = static_cast<std::uint16_t>(start);
  std::vector<Placement> placements;
  // The chain is a copy in layout order: program sections, then data, then commons.
  std::vector<int> chain = segment.programSections;
  chain.insert(chain.end(), segment.dataSections.begin(), segment.dataSections.end());
  chain.insert(chain.end(), segment.commonSections.begin(), segment.commonSections.end());
  for (int section : chain) {
    // PlaceSection runs for each section whatever its length; the tests after it choose only what
    // CheckPlacements sees. Relocatable sections are left out, as they follow one another on the
    // counter.
    if (PlaceSection(ln, section, counter, global) && ln.sections[section].length > 0)
      placements.push_back({ln.sections[section].origin,
                            ln.sections[section].origin + ln.sections[section].length});
    if (ln.aborted) return counter;
  }
  CheckPlacements(ln, index, placements);
  // The length is the distance the counter moved, alignment gaps included.
  ln.segments[index].length = static_cast<std::uint16_t>(counter - start);
  ln.values[ln.segments[index].object] = ln.segments[index].length;
  return counter;
}

// Parents before children, siblings in order; a child starts where its parent's own code ends.
void PlaceNode(Linker& ln, int index, int start, GlobalCommons& global) {
  Node& node = ln.nodes[index];
  if (node.parent >= 0) {
    NodeKind parentKind = ln.nodes[node.parent].kind;
    if (parentKind == NodeKind::Procedure1 || parentKind == NodeKind::Procedure2)
      start = RoundUp(static_cast<std::uint16_t>(start), 5);
  }
  // Under a procedure this comes on top of the rounding above. The gap belongs to neither node,
  // since the origin is taken after it.
  start = RoundUp(static_cast<std::uint16_t>(start), node.alignment);
  int counter = start;
  for (int segment : ln.nodes[index].segments) {
    counter = PlaceSegment(ln, segment, counter, global);
    if (ln.aborted) return;
  }
  ln.nodes[index].origin = static_cast<std::uint16_t>(start);
  ln.nodes[index].length = static_cast<std::uint16_t>(counter - start);
  int regionEnd = counter;
  // Siblings all start at the same counter and so share memory. With children ending at 0x600 and
  // 0x900, regionEnd becomes 0x900.
  for (int child = ln.nodes[index].firstChild; child >= 0; child = ln.nodes[child].nextSibling) {
    PlaceNode(ln, child, counter, global);
    if (ln.aborted) return;
    regionEnd = std::max(regionEnd, ln.nodes[child].regionEnd);
  }
  ln.nodes[index].regionEnd = regionEnd;
}

// A chained common follows its predecessor's section, or takes the predecessor's own value.
void PlaceChainedCommons(Linker& ln) {
  // The chain is in command order, so a predecessor has its final address before its follower is
  // reached.
  for (int symbol : ln.commonChain) {
    Symbol& common = ln.symbols[symbol];
    if (common.predecessor < 0) continue;
    const Symbol& before = ln.symbols[common.predecessor];
    std::uint16_t origin = ln.values[before.object];
    bool absolute = ln.absoluteFlags[before.object] != 0;
    // A predecessor at 0xA000 with length 0x20 gives 0xA020. One without a section takes no room
    // and passes on its own value.
    if (before.commonSection >= 0) {
      const Section& section = ln.sections[before.commonSection];
      origin = static_cast<std::uint16_t>(section.origin + section.length);
      absolute = ln.absoluteFlags[section.object] != 0;
    }
    ln.values[common.object] = origin;
    ln.absoluteFlags[common.object] = absolute ? 1 : 0;
    if (common.commonSection >= 0) {
      Section& section = ln.sections[common.commonSection];
      section.origin = origin;
      StoreSection(ln, section, absolute);
    }
  }
}

// Turns section offsets into addresses: offset 0x12 in a section at 0x0400 becomes 0x0412. It must
// run once only, as a second pass would add the origins again to relocatable symbols.
void CompleteSymbols(Linker& ln) {
  for (Symbol& symbol : ln.symbols) {
    if (symbol.common) continue;
    if (!symbol.defined) {
      ln.absoluteFlags[symbol.object] = 1;
      continue;
    }
    if (ln.absoluteFlags[symbol.object] || symbol.section < 0) continue;
    const Section& section = ln.sections[symbol.section];
    ln.values[symbol.object] = static_cast<std::uint16_t>(ln.values[symbol.object] + section.origin);
    ln.absoluteFlags[symbol.object] = ln.absoluteFlags[section.object];
  }
}

}  // namespace

void AssignAddresses(Linker& ln) {
  if (ln.nodes.empty()) return;
  GlobalCommons global;
  PlaceNode(ln, 0, 0, global);
  if (ln.aborted) return;
  PlaceChainedCommons(ln);
  CompleteSymbols(ln);
  // Replaces the length PlaceSegment stored for the task's first segment with the span down to the
  // furthest phase end: origin 0x200 and regionEnd 0x900 give 0x700.
  if (ln.task >= 0) {
    const Node& task = ln.nodes[ln.task];
    ln.taskRegion = static_cast<std::uint16_t>(task.regionEnd - task.origin);
    ln.values[ln.segments[task.segments.front()].object] = ln.taskRegion;
  }
}

// A named entry wins over an entry address taken from a section, because it is looked up last. It
// needs the final values from AssignAddresses.
void CompleteEntryPoint(Linker& ln) {
  if (ln.entryRelocatable && ln.entrySection >= 0) {
    const Section& section = ln.sections[ln.entrySection];
    ln.entryPoint = static_cast<std::uint16_t>(ln.entryPoint + section.origin);
    if (ln.absoluteFlags[section.object]) ln.entryRelocatable = false;
  }
  if (ln.entryName.find_first_not_of(' ') == std::string::npos) return;
  int symbol = -1;
  // Goes from the newest symbol of that name to older ones; undefined symbols and commons do not
  // count as an entry.
  for (int at = NewestOfName(ln, ln.entryName); at >= 0; at = ln.symbols[at].sameName)
    if (ln.symbols[at].defined && !ln.symbols[at].common) {
      symbol = at;
      break;
    }
  if (symbol < 0) {
    ln.entryMissing = true;   // the map tells it after its header
    return;
  }
  ln.entryPoint = ln.values[ln.symbols[symbol].object];
  ln.entryRelocatable = ln.absoluteFlags[ln.symbols[symbol].object] == 0;
}

void EndPass1(Linker& ln) {
  if (ln.fatal) {
    MapText(ln, "**** ");
    MapText(ln, kFatalLine);
    return;
  }
  CloseStreams(ln, CurrentSegment(ln));
  // A missing task marks the link fatal but does not stop here, so the map is still written.
  if (ln.task < 0) {
    ReportMessage(ln, Message::NoTaskPhase);
    ln.fatal = true;
  }
  if (ln.currentNode >= 0) {
    ln.readSegment = CurrentSegment(ln);
    ResolveForced(ln);                          // every forced module is in
    if (ln.autocall && !ln.libraries.empty()) {
      ln.label = kLabelLibrary;
      SearchLibraries(ln, ln.libraries, 0, true);   // the libraries resolved what they could
      ln.readSegment = CurrentSegment(ln);
      ResolveForced(ln);
    }
  }
  if (ln.aborted) return;
  AssignAddresses(ln);                          // every section, common and symbol has its place
  if (ln.aborted) return;
  CompleteEntryPoint(ln);                       // the entry address is final
  CloseStreams(ln, CurrentSegment(ln));
  EndOutputModules(ln);                         // the streams are complete for pass 2
  WriteLinkMap(ln);                             // the map lists segments, modules and symbols
  if (ln.aborted) return;
  WriteSummary(ln);
}

}  // namespace quarn
