// The phase tree (nodes, segments, sections) and the record streams that pass 1 fills for pass 2:
// each segment's program and data chains with the items that tell pass 2 where it is.
#include <algorithm>

#include "linker/link.h"

namespace quarn {

int NewSection(Linker& ln, int segment, bool originGiven, std::uint16_t origin) {
  Section section;
  section.object = NewObjectNumber(ln, Message::TooManySections);
  if (ln.aborted) return -1;
  if (NewObjectNumber(ln, Message::TooManySections) == 0 || ln.aborted) return -1;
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
  segment.object = NewObjectNumber(ln, Message::TooManySegments);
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

std::string SectionChangeItem(const Linker& ln, const Segment& segment) {
  return "!P" + WordBytes(static_cast<std::uint16_t>(ln.sections[segment.program].object)) + "!D" +
         WordBytes(static_cast<std::uint16_t>(ln.sections[segment.data].object));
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
  stream.bytes = SectionStartItem(ln, section) + SectionChangeItem(ln, ln.segments[segment]);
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
