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
  int object = NewObjectNumber(ln, Message::TooManySymbols);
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

}  // namespace quarn
