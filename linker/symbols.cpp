// The symbol table: object numbers for everything that gets a value, the 131 hash buckets whose
// chains decide the map's orders, and the scoping rules of the phase tree for references and
// definitions.
#include "linker/link.h"

namespace quarn {

int NewObjectNumber(Linker& ln, Message exhausted) {
  if (ln.objectCounter > kValueSlots - 1) {
    ReportMessage(ln, exhausted);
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

namespace {

std::size_t NameHash(std::string_view padded) {
  std::uint32_t hash = 2166136261u;
  for (char c : padded) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

// The slot that holds the name, or the empty slot where it would go.
std::size_t NameSlot(const Linker& ln, std::string_view padded) {
  std::size_t mask = ln.nameSlots.size() - 1;
  std::size_t slot = NameHash(padded) & mask;
  while (ln.nameSlots[slot] >= 0 && ln.symbols[ln.nameSlots[slot]].name != padded)
    slot = (slot + 1) & mask;
  return slot;
}

void GrowNameSlots(Linker& ln) {
  std::vector<int> old = std::move(ln.nameSlots);
  ln.nameSlots.assign(old.empty() ? 256 : old.size() * 2, -1);
  for (int newest : old)
    if (newest >= 0) ln.nameSlots[NameSlot(ln, ln.symbols[newest].name)] = newest;
}

}  // namespace

int NewestOfName(const Linker& ln, std::string_view padded) {
  if (ln.nameSlots.empty()) return -1;
  return ln.nameSlots[NameSlot(ln, padded)];
}

int FindVisibleSymbol(Linker& ln, std::string_view name, int fromNode) {
  std::string padded = Padded(name, 6);
  for (int at = NewestOfName(ln, padded); at >= 0; at = ln.symbols[at].sameName)
    if (VisibleFrom(ln, at, fromNode)) return at;
  return -1;
}

int FindAnySymbol(Linker& ln, std::string_view name) { return NewestOfName(ln, Padded(name, 6)); }

int FindCommon(const Linker& ln, std::string_view padded) {
  for (int at = NewestOfName(ln, padded); at >= 0; at = ln.symbols[at].sameName)
    if (ln.symbols[at].common) return at;
  return -1;
}

int InsertSymbol(Linker& ln, std::string_view name, int segment) {
  int object = NewObjectNumber(ln, Message::TooManySymbols);
  if (ln.aborted) return -1;
  Symbol symbol;
  symbol.name = Padded(name, 6);
  symbol.object = object;
  symbol.segment = segment;
  int bucket = SymbolBucket(symbol.name);
  symbol.bucketNext = ln.buckets[bucket];
  if (2 * (ln.namesIndexed + 1) > ln.nameSlots.size()) GrowNameSlots(ln);
  std::size_t slot = NameSlot(ln, symbol.name);
  if (ln.nameSlots[slot] < 0) ln.namesIndexed += 1;
  symbol.sameName = ln.nameSlots[slot];
  int index = static_cast<int>(ln.symbols.size());
  ln.symbols.push_back(std::move(symbol));
  ln.buckets[bucket] = index;
  ln.nameSlots[slot] = index;
  return index;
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
  for (int at = NewestOfName(ln, name); at >= 0; at = ln.symbols[at].sameName) {
    const Symbol& entry = ln.symbols[at];
    if (entry.common) continue;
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

}  // namespace quarn
