// Library search: members of the random libraries that resolve references, member requests and
// forced loads, and the sequential libraries with their directories.
#include <algorithm>

#include "linker/object_reader.h"

namespace quarn {

namespace {

bool LoadMember(Linker& ln, const std::vector<Library>& list, std::string_view wanted) {
  std::string member = UpToBlank(wanted);
  // An empty name would turn the path below into the library's own path.
  if (member.empty()) return false;
  for (const Library& library : list) {
    TextReader file;
    IoError error;
    // A library where the member does not open is passed over without a message, so the order of
    // the list decides which library supplies a member found in several.
    if (!OpenText(file, library.path + member, error)) continue;
    ln.filesRead.push_back(ExistingPath(library.path + member));
    // The file has to be noted before ReadModules, so that the placements of its modules carry the
    // right name.
    if (ln.debug.on) NoteModuleFile(ln, library.path + member);
    LineSource source;
    source.file = &file;
    ln.libraryIdentifier = library.identifier;
    ReadModules(ln, source, false);
    ln.libraryIdentifier = "  ";
    CloseText(file);
    // True says that a member of that name was opened and read, not that it defined the symbol it
    // was wanted for.
    return true;
  }
  return false;
}

// Defined names, commons, secondary references and other segments' references are not wanted.
bool Searchable(const Symbol& symbol, int segment) {
  return symbol.segment == segment && !symbol.defined && !symbol.common && !symbol.secondary &&
         symbol.needsSearch && !symbol.searchedFor;
}

// Puts a node's own segments before those of its children, and finishes each child's subtree
// before its next sibling. A root with segment 1, a child with 2 that has a child with 3, and a
// second child with 4 give 1, 2, 3, 4.
void SubtreeSegments(const Linker& ln, int node, std::vector<int>& order) {
  for (int segment : ln.nodes[node].segments) order.push_back(segment);
  for (int child = ln.nodes[node].firstChild; child >= 0; child = ln.nodes[child].nextSibling)
    SubtreeSegments(ln, child, order);
}

}  // namespace

// A missing member is reported and the remaining names are still tried; the result is true if
// every one was loaded. An abort ends the loop at once with false.
bool SearchMembers(Linker& ln, std::vector<std::string>& names, std::string_view label) {
  bool all = true;
  for (const std::string& name : names) {
    if (ln.aborted) return false;
    ln.label = label;
    if (!LoadMember(ln, ln.libraries, name)) {
      ln.messageName = UpToBlank(name);
      ReportMessage(ln, Message::CantIncludeMember);
      all = false;
    }
  }
  return all;
}

void ResolveForced(Linker& ln) {
  while (!ln.forcedRequests.empty() && !ln.aborted) {
    std::vector<std::string> wanted;
    // The requests are taken out before any is served, so those added while members load collect
    // in the emptied list and get a round of their own. The loop ends when a round adds none.
    wanted.swap(ln.forcedRequests);
    int node = ln.segments[ln.readSegment].node;
    for (const std::string& name : wanted) {
      int known = FindVisibleSymbol(ln, name, node);
      // Looked up just before each load, because a member loaded earlier in the same round may
      // have defined the name already.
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
  // For a task, the segments of the two procedures, where there are any, are searched before the
  // task's own subtree.
  if (ln.nodes[fromNode].kind == NodeKind::Task) {
    for (int procedure : {ln.procedure1, ln.procedure2})
      if (procedure >= 0)
        for (int segment : ln.nodes[procedure].segments) order.push_back(segment);
  }
  SubtreeSegments(ln, fromNode, order);
  for (int cycle = 1; !ln.aborted; ++cycle) {
    // Symbols added during a cycle lie at or beyond this count and wait for the next one. With 10
    // symbols at the start, two brought in by a member get places 10 and 11 and are not tried
    // until cycle 2, which comes only if `repeat` is set.
    std::size_t known = ln.symbols.size();
    for (int segment : order) {
      for (std::size_t at = 0; at < known && !ln.aborted; ++at) {
        if (!Searchable(ln.symbols[at], segment)) continue;
        // Marked before the load, whatever its result. A name that no library has would otherwise
        // stay searchable and keep the cycles going up to their limit.
        ln.symbols[at].searchedFor = true;
        ln.symbols[at].needsSearch = false;
        // The member is read on behalf of the segment that holds the reference, not the one that
        // was current at the call.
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
    // Reached only with names still untried, so a search that finishes in exactly the last
    // permitted cycle gives no message.
    if (cycle == kMaxSearchCycles) {
      ReportMessage(ln, Message::AutocallCycles);
      return;
    }
  }
}

namespace {

// The directory of a sequential library: "FI" names a module, "FE" lists its entry names.
bool ReadDirectory(Linker& ln, RecordReader& reader, std::vector<DirectoryModule>& directory) {
  if (!NextRecord(ln, reader) || reader.record[0] != '0') {
    ReportMessage(ln, Message::DirectoryStart);
    return false;
  }
  for (;;) {
    if (!NextRecord(ln, reader)) {
      ReportMessage(ln, Message::DirectoryUnended);
      return false;
    }
    const char* record = reader.record;
    if (record[0] == ':') return true;
    if (record[0] != 'F') {
      ReportMessage(ln, Message::DirectoryRecord);
      return false;
    }
    if (record[1] == 'I') {
      directory.push_back({std::string(record + 6, 8), {}});
    } else if (record[1] == 'E') {
      // Entry names belong to the last "FI" module, so an "FE" record ahead of the first one has
      // nothing to attach to.
      if (directory.empty()) {
        ReportMessage(ln, Message::DirectoryStart);
        return false;
      }
      // Names of 6 characters start at offsets 7, 19, 31 and so on, each with its separator right
      // behind it, at 13, 25, 37. A comma leads to the next name and a semicolon ends the record;
      // the loop's bound keeps the separator inside the record.
      for (int name = 7; name + 6 < kRecordColumns; name += 12) {
        directory.back().entries.emplace_back(record + name, 6);
        char separator = record[name + 6];
        if (separator == ';') break;
        if (separator != ',') {
          ReportMessage(ln, Message::DirectoryStart);
          return false;
        }
      }
    }
  }
}

// The segment holding an unresolved reference to one of the entries, or -1.
int SegmentNeeding(const Linker& ln, const std::vector<std::string>& entries) {
  // Earlier entries win over later ones, and for one entry the first fitting symbol decides the
  // segment. Unlike Searchable, this ignores searchedFor, so a name already sought in the random
  // libraries still counts.
  for (const std::string& entry : entries)
    for (const Symbol& symbol : ln.symbols)
      if (symbol.name == entry && !symbol.defined && !symbol.common && !symbol.secondary &&
          symbol.referenced)
        return symbol.segment;
  return -1;
}

// Reads on to the record that starts with ':'. The caller has already read the module's first
// record and must not call this if that was the ':' itself, or the next module would be swallowed.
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
    // An open failure is left in fileStatus and messageName for the caller; no message is reported
    // here.
    ln.fileStatus = kStatusOpenFailed;
    ln.messageName = std::string(path);
    return;
  }
  ln.filesRead.push_back(ExistingPath(path));
  if (ln.debug.on) NoteModuleFile(ln, std::string(path));
  int index = -1;
  for (std::size_t i = 0; i < ln.sequentials.size(); ++i)
    if (ln.sequentials[i].path == path) index = static_cast<int>(i);
  LineSource source;
  source.file = &file;
  RecordReader reader;
  reader.source = &source;
  std::vector<DirectoryModule> directory;
  // The directory is read at every visit, even for a library already known, because that brings
  // the reader to the first module.
  if (ReadDirectory(ln, reader, directory)) {
    if (index < 0) {
      SequentialLibrary library;
      library.path = std::string(path);
      // The number is taken modulo 100 to fit two columns: file 105 gets 5, the same as file 5.
      library.identifier = Padded(std::to_string(ln.fileIdentifier++ % 100), 2);
      library.directory = directory;
      ln.sequentials.push_back(library);
      index = static_cast<int>(ln.sequentials.size()) - 1;
    }
    const std::vector<DirectoryModule>& known = ln.sequentials[index].directory;
    int restore = ln.readSegment;
    // `module` counts the modules passed over as well as those read, which keeps it in step with
    // the directory.
    for (std::size_t module = 0; !ln.aborted && !reader.sourceEnded; ++module) {
      // Asked anew at each module, since one just read may have added references that a later one
      // resolves. The file is gone through once, forwards: a module already passed over is not
      // returned to in this call.
      int segment = module < known.size() ? SegmentNeeding(ln, known[module].entries) : -1;
      if (segment < 0) {
        // A module nobody needs is passed over, but the file may simply have ended.
        bool more = NextRecord(ln, reader);
        while (more && BlankRecord(reader)) more = NextRecord(ln, reader);
        // A first record that is already ':' is a whole module by itself, so there is nothing left
        // to skip.
        if (!more || (reader.record[0] != ':' && !SkipModule(ln, reader))) break;
        continue;
      }
      ln.readSegment = segment;
      ln.label = kLabelFind;
      ln.libraryIdentifier = ln.sequentials[index].identifier;
      ln.debug.nextIndex = static_cast<int>(module);  // the modules passed over count too
      ModuleEnd end = ReadOneModule(ln, reader);
      ln.libraryIdentifier = "  ";
      if (end != ModuleEnd::Read) break;
    }
    // Each module read set readSegment to the segment that needed it, so the caller's own is put
    // back.
    ln.readSegment = restore;
  }
  CloseText(file);
}

}  // namespace quarn
