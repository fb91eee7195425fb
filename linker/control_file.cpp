// The control-file command reader: an 80-column line, a keyword table with four-letter
// abbreviations, and one handler per command. A handler returns the line's status, which the loop
// reports once the command is done; work done before an error stays done.
#include <cstdlib>
#include <cstring>

#include "linker/link.h"
#include "platform/number_text.h"

namespace quarn {

namespace {

// Reads control lines and builds from them the tree that the rest of the link works on.
// ReadCommands copies a line into a CommandLine, echoes it to the map and gives it to Dispatch,
// which finds the handler through MatchKeyword. Handlers draw their operands with NextWord,
// NextNumber and NextPath, which all advance the same cl.column, so the order of these calls is
// the syntax of the command. ln.currentNode and ln.readSegment tell where modules go next.
// Services that create nodes, segments or sections can set ln.aborted, which is tested before work
// goes on.
constexpr int kEndOfLine = -1;

// The text has no terminator and is blank up to its full width. The scanners run to the last
// column, not to length, which serves for the echo and for quoting unrecognized text.
struct CommandLine {
  char text[kRecordColumns];
  int length = 0;    // characters actually read
  // Counted from 1 and naming the next character to read: column 1 is text[0].
  int column = 1;
  bool last = false;  // END: no line is read after this one
};

// A control-file keyword and the command it runs. FORMAT's words ASCII and COMPRESSED are keywords
// that run nothing, so that a line starting with one is refused as any unknown command is.
struct Keyword {
  std::string_view name;
  Message (*run)(Linker& ln, CommandLine& cl);
  bool afterTraceBit1 = false;  // known only once a TRACE value had bit 1 set
};

// Declared ahead because CommandFormat needs it, while the table it searches names CommandFormat.
const Keyword* MatchKeyword(const Linker& ln, std::string_view word);

// The terminator is the character that ended the word and is already consumed. Handlers of lists
// loop until it is kEndOfLine.
struct Word {
  std::string text;
  int terminator = kEndOfLine;
};

// `found` tells a written 0 from no number at all.
struct Number {
  std::uint16_t value = 0;
  bool found = false;
};

struct Path {
  std::string text;
  bool more = false;   // a "," followed
};

// A ";" ends the line without moving the column, so further reads keep giving kEndOfLine. The cast
// to unsigned char keeps a byte 0xFF from looking like kEndOfLine, which is -1.
int NextChar(CommandLine& cl) {
  if (cl.column > kRecordColumns || cl.text[cl.column - 1] == ';') return kEndOfLine;
  return static_cast<unsigned char>(cl.text[cl.column++ - 1]);
}

int SkipBlanks(CommandLine& cl) {
  int c;
  do c = NextChar(cl);
  while (c == ' ');
  return c;
}

// Only one separator is consumed. In "A , B" the word A ends at the blank, and the next call
// returns an empty word ended by the comma, so callers that read lists must pass over empty words.
Word NextWord(CommandLine& cl) {
  Word word;
  int c = SkipBlanks(cl);
  while (c != kEndOfLine && c != ',' && c != ' ') {
    word.text.push_back(static_cast<char>(c));
    c = NextChar(cl);
  }
  word.terminator = c;
  return word;
}

// The end of line is tested first, because cast to char it would reach HexDigitValue as an
// ordinary byte.
int DigitValue(int c, bool hex) {
  if (c == kEndOfLine) return -1;
  if (hex) return HexDigitValue(static_cast<char>(c));
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

// A leading "#", ">" or 0 makes the number hexadecimal: "100" is 100, but "0100" is 256. The value
// wraps at 16 bits, so "65537" gives 1. The character that ends the digits is consumed with them.
Number NextNumber(CommandLine& cl) {
  Number number;
  int c = SkipBlanks(cl);
  bool hex = false;
  if (c == '#' || c == '>') {
    hex = true;
    c = NextChar(cl);
  } else if (c == '0') {
    // The 0 stays in c as the first digit, so a lone "0" counts as a number.
    hex = true;
  }
  for (int digit; (digit = DigitValue(c, hex)) >= 0; c = NextChar(cl)) {
    number.value = static_cast<std::uint16_t>(number.value * (hex ? 16 : 10) + digit);
    number.found = true;
  }
  // Without a digit the character stays for the next read; NextChar only advanced past a real one.
  if (!number.found && c != kEndOfLine && cl.column > 1) cl.column -= 1;
  return number;
}

// Reads one item of a comma list. Characters past the eightieth are consumed but dropped.
Path NextPath(Linker& ln, CommandLine& cl) {
  Path path;
  int c = SkipBlanks(cl);
  while (c != kEndOfLine && c != ',' && c != ' ') {
    if (path.text.size() < 80) path.text.push_back(static_cast<char>(c));
    c = NextChar(cl);
  }
  // Blanks may stand before a comma; any other text after them is an error, which is written to
  // the map here and not returned as a status.
  if (c == ' ') {
    c = SkipBlanks(cl);
    if (c != ',' && c != kEndOfLine) {
      MapLine(ln, "   UNRECOGNIZED TEXT: ");
      // The offending character is already consumed, so the column is one past it. Read from
      // column 9, it leaves column 10 and stands at text[8].
      int from = cl.column - 2;
      std::string rest = from < cl.length ? std::string(cl.text + from, cl.length - from) : "";
      MapLine(ln, "   " + rest);
      // Puts the column past the end so that nothing more is read from this line. The path read so
      // far is still returned, with `more` false.
      cl.column = kRecordColumns + 1;
      return path;
    }
  }
  path.more = c == ',';
  return path;
}

// ---- Tree services used by the commands ----

void LeaveCurrentSegment(Linker& ln) {
  if (ln.currentNode < 0) return;
  // Forced modules are resolved into the segment being left, so this must come before its streams
  // are closed and before the current node changes.
  ln.readSegment = CurrentSegment(ln);
  ResolveForced(ln);
  CloseStreams(ln, CurrentSegment(ln));
}

// Gives the node a segment named `name` and makes the node current.
int EnterNewSegment(Linker& ln, int node, std::string_view name) {
  int segment = NewSegment(ln, node, name);
  if (ln.aborted) return -1;
  // The node becomes current only after its segment exists, so an abort leaves the old position in
  // place.
  ln.currentNode = node;
  ln.readSegment = segment;
  WriteSegmentStart(ln, segment);
  return segment;
}

// Changes only the owner noted in the section and its common symbol. Taking the section out of one
// segment's list and into another's is left to the caller.
void MoveSection(Linker& ln, int section, int to) {
  ln.sections[section].segment = to;
  int common = ln.sections[section].commonSymbol;
  if (common >= 0) ln.symbols[common].segment = to;
}

// Data and commons collected so far follow the program into the segment that now receives modules.
void MoveDataAndCommons(Linker& ln, int from, int to, bool keepPlacedCommons) {
  Segment& source = ln.segments[from];
  Segment& target = ln.segments[to];
  target.dataSections = source.dataSections;
  target.data = source.data;
  for (int section : source.dataSections) MoveSection(ln, section, to);
  std::vector<int> kept;
  for (int section : source.commonSections) {
    int common = ln.sections[section].commonSymbol;
    // When a task takes over from a procedure, commons that ALLOCATE folded in or that a COMMON
    // command named stay behind. Otherwise all of them move.
    bool stays = keepPlacedCommons && (ln.sections[section].allocated ||
                                       (common >= 0 && ln.symbols[common].placedByCommon));
    if (stays) {
      kept.push_back(section);
    } else {
      ln.segments[to].commonSections.push_back(section);
      MoveSection(ln, section, to);
    }
  }
  // Commons that have no section yet must move as well, or they would still name the old segment.
  for (Symbol& symbol : ln.symbols)
    if (symbol.common && symbol.commonSection < 0 && symbol.segment == from && !symbol.placedByCommon)
      symbol.segment = to;
  ln.segments[from].commonSections = kept;
  // The old segment may still receive library modules at the end of pass 1.
  int fresh = NewSection(ln, from, false, 0);
  if (ln.aborted) return;
  // The old data section now belongs to the target, so the source needs one of its own for `data`
  // to name.
  ln.segments[from].dataSections = {fresh};
  ln.segments[from].data = fresh;
}

int NodeSegmentAfterMove(Linker& ln, int node, std::string_view name, int from, bool keepPlaced) {
  int segment = EnterNewSegment(ln, node, name);
  if (ln.aborted) return -1;
  // The fresh data section of the new segment gives way to the moved ones.
  Segment& target = ln.segments[segment];
  // Read before the move, which overwrites target.data with the source's.
  int fresh = target.data;
  MoveDataAndCommons(ln, from, segment, keepPlaced);
  if (ln.aborted) return -1;
  std::erase(ln.segments[segment].dataSections, fresh);
  if (ln.segments[segment].dataSections.empty()) {
    ln.segments[segment].dataSections.push_back(fresh);
    ln.segments[segment].data = fresh;
  }
  return segment;
}

// Sets status only when it cuts, so a caller's earlier value survives. Handlers go on with the
// shortened name and return the status at the end, which makes it a warning.
std::string CutName(std::string text, std::size_t limit, Message code, Message& status) {
  if (text.size() > limit) {
    text.resize(limit);
    status = code;
  }
  return text;
}

// ---- Commands ----

Message CommandPage(Linker& ln, CommandLine& cl) {
  // Set before the number is read, so paging is turned on even when the number is refused.
  ln.newPage = true;
  Number lines = NextNumber(cl);
  if (!lines.found) return Message::None;
  // Read as signed, so 0FFFF is -1 and is refused as invalid, while 0 to 15 are too few.
  auto value = static_cast<std::int16_t>(lines.value);
  if (value < 0) return Message::InvalidLinesPerPage;
  if (value < 16) return Message::TooFewLinesPerPage;
  ln.linesPerPage = value;
  return Message::None;
}

// Masks add up: TRACE 2 followed by TRACE 1 leaves 3. A zero or missing value clears the mask, but
// shareKnown stays set once bit 1 has been seen.
Message CommandTrace(Linker& ln, CommandLine& cl) {
  Number mask = NextNumber(cl);
  if (!mask.found || mask.value == 0) {
    ln.traceMask = 0;
  } else {
    ln.traceMask |= mask.value;
  }
  if (ln.traceMask & 2) ln.shareKnown = true;
  return Message::None;
}

// Only remembered here. The next phase that is created takes the value, and CommandPhase then sets
// it back to 0.
Message CommandAdjust(Linker& ln, CommandLine& cl) {
  Number exponent = NextNumber(cl);
  if (!exponent.found || exponent.value > 15) return Message::AlignmentRange;
  ln.pendingAlignment = exponent.value;
  return Message::None;
}

Message CommandFormat(Linker& ln, CommandLine& cl) {
  // Uses the command table, so the four-letter forms "ASCI" and "COMP" work here too.
  const Keyword* keyword = MatchKeyword(ln, NextWord(cl).text);
  if (keyword != nullptr && keyword->name == "ASCII") {
    ln.compressed = false;
  } else if (keyword != nullptr && keyword->name == "COMPRESSED") {
    ln.compressed = true;
  } else {
    return Message::UnrecognizedFormat;
  }
  return Message::None;
}

// ENTRY without a word stores six blanks, which CompleteEntryPoint takes as no entry name.
Message CommandEntry(Linker& ln, CommandLine& cl) {
  Message status = Message::None;
  ln.entryName = Padded(CutName(NextWord(cl).text, 6, Message::EntryNameTruncated, status), 6);
  return status;
}

// The table stays a block of the C heap rather than a vector: running out of memory as it grows
// must end the link with the map's "****HEAP FULL ERROR****" line and the map kept, and a vector
// tells of that only by an exception, which nothing below the program's top catches.
bool AddReplacement(Linker& ln, std::string_view from, std::string_view to) {
  // Grows by ten entries at a time. The old block is released by reset only after its entries have
  // been copied.
  if (ln.replacementCount == ln.replacementRoom) {
    int room = ln.replacementRoom + 10;
    auto* grown = static_cast<Replacement*>(AllocateChecked(ln, room * long{sizeof(Replacement)}));
    if (grown == nullptr) return false;
    if (ln.replacementCount > 0)
      std::memcpy(grown, ln.replacements.get(), ln.replacementCount * sizeof(Replacement));
    ln.replacements.reset(grown);
    ln.replacementRoom = room;
  }
  Replacement& entry = ln.replacements.get()[ln.replacementCount++];
  // Both fields are exactly six characters, blank-padded and without a terminator. CommandReplace
  // has already refused longer names.
  std::memcpy(entry.from, Padded(from, 6).data(), 6);
  std::memcpy(entry.to, Padded(to, 6).data(), 6);
  return true;
}

// Takes items of the form OLD(NEW). An item without parentheses gets a replacement of six blanks.
Message CommandReplace(Linker& ln, CommandLine& cl) {
  for (;;) {
    Word item = NextWord(cl);
    if (item.text.empty()) {
      if (item.terminator == kEndOfLine) return Message::None;
      continue;
    }
    std::size_t open = item.text.find('(');
    std::string from = item.text.substr(0, open);
    if (from.size() > 6) return Message::ReplacementTooLong;
    std::string to;
    if (open != std::string::npos) {
      std::size_t close = item.text.find(')', open + 1);
      // Without a ")" the rest of the word is taken, so a name that is too long is reported ahead
      // of the missing parenthesis.
      to = item.text.substr(open + 1, close == std::string::npos ? std::string::npos
                                                                 : close - open - 1);
      if (to.size() > 6) return Message::ReplacementTooLong;
      if (close == std::string::npos) return Message::ParenthesisExpected;
    }
    if (!AddReplacement(ln, from, to)) return Message::None;
    if (item.terminator == kEndOfLine) return Message::None;
  }
}

// Runs from "0 " to "99" and then starts again, so identifiers repeat after a hundred libraries.
std::string NextFileIdentifier(Linker& ln) {
  int number = ln.fileIdentifier++ % 100;
  return Padded(std::to_string(number), 2);
}

// An empty item ends the list even when a comma follows: "A,,B" yields only A. The path sum adds
// bytes as unsigned values.
std::vector<Library> ReadLibraryList(Linker& ln, CommandLine& cl, bool numbered) {
  std::vector<Library> list;
  for (;;) {
    Path path = NextPath(ln, cl);
    if (path.text.empty()) break;
    Library library;
    library.path = path.text;
    for (unsigned char c : path.text) library.pathSum += c;
    if (numbered) library.identifier = NextFileIdentifier(ln);
    list.push_back(library);
    if (!path.more) break;
  }
  return list;
}

Message CommandLibrary(Linker& ln, CommandLine& cl) {
  for (Library& library : ReadLibraryList(ln, cl, true)) ln.libraries.push_back(library);
  return Message::None;
}

Message CommandSearch(Linker& ln, CommandLine& cl) {
  std::vector<Library> list = ReadLibraryList(ln, cl, false);
  // SEARCH without operands goes through the libraries that LIBRARY has named so far.
  if (list.empty()) list = ln.libraries;
  if (ln.currentNode < 0) return Message::None;
  ln.label = kLabelSearch;
  int node = ln.currentNode;
  CloseStreams(ln, CurrentSegment(ln));
  SearchLibraries(ln, list, node, ln.nodes[node].kind == NodeKind::Task);
  // The search is given a node to start from and may leave another one current, so the position is
  // put back.
  ln.currentNode = node;
  ln.readSegment = CurrentSegment(ln);
  return Message::None;
}

Message CommandFind(Linker& ln, CommandLine& cl) {
  Path path = NextPath(ln, cl);
  if (path.text.empty()) return Message::None;
  FindInSequential(ln, path.text);
  return ln.fileStatus != 0 ? Message::CantOpenFile : Message::None;
}

Message IncludeObjectFile(Linker& ln, const std::string& path) {
  TextReader reader;
  IoError error;
  if (!OpenText(reader, path, error)) {
    ln.fileStatus = 0x27;
    // The name must be in place before the status is returned, because ReadCommands reports it
    // later.
    ln.messageName = path;
    return Message::CantOpenFile;
  }
  ln.filesRead.push_back(ExistingPath(path));
  if (ln.debug.on) NoteModuleFile(ln, path);
  LineSource source;
  source.file = &reader;
  ln.readSegment = CurrentSegment(ln);
  // A file without a module brings nothing in, and the map has no message for that: the program
  // linked is not the one asked for, so the run must not end as if it were.
  if (ReadModules(ln, source, false) == 0 && !ln.aborted) {
    SayOnStandardError(ln, path + ": no object module in the file");
    ++ln.emptyInputs;
  }
  CloseText(reader);
  return Message::None;
}

Message CommandInclude(Linker& ln, CommandLine& cl) {
  if (ln.currentNode < 0) return Message::IncludeWithoutPhase;
  ln.label = kLabelInclude;
  ln.readSegment = CurrentSegment(ln);
  Path item = NextPath(ln, cl);
  // INCLUDE without an operand reads the modules from the control file itself, from the lines that
  // follow.
  if (item.text.empty() && !item.more) {
    if (ln.debug.on) NoteModuleFile(ln, "");
    ReadModules(ln, ln.control, true);
    return Message::None;
  }
  // Members in parentheses are gathered and looked up together when a file name comes or the list
  // ends. For "(A),(B),F,(C)" the search for A and B comes first, then file F, then the search for
  // C.
  std::vector<std::string> pending;
  Message status = Message::None;
  for (;;) {
    // Reached by "A,,B" and also by a comma at the end of the list.
    if (item.text.empty()) {
      status = Message::IncludeListError;
    } else if (item.text[0] == '(') {
      // Ten characters are eight for the name and two for the parentheses.
      if (item.text.size() > 10) {
        status = Message::MemberNameTooLong;
      } else {
        std::size_t close = item.text.find(')');
        std::string member = item.text.substr(1, close == std::string::npos ? std::string::npos
                                                                            : close - 1);
        // Happens only without a ")": "(ABCDEFGHI" has ten characters and passes the test above,
        // but leaves a name of nine.
        if (member.size() > 8) {
          member.resize(8);
          ReportMessage(ln, Message::MemberNameTruncated);
        }
        pending.push_back(Padded(member, 8));
      }
    } else {
      if (!pending.empty()) SearchMembers(ln, pending, kLabelMember);
      pending.clear();
      ln.label = kLabelInclude;
      if (!ln.aborted) status = IncludeObjectFile(ln, item.text);
    }
    if (ln.aborted || status != Message::None || !item.more) break;
    item = NextPath(ln, cl);
  }
  // Members gathered before an error in the list are still searched.
  if (!pending.empty() && !ln.aborted) SearchMembers(ln, pending, kLabelMember);
  return status;
}

Message CommandProcedure(Linker& ln, CommandLine& cl) {
  Word first = NextWord(cl);
  int number = 0;
  std::string name = first.text;
  // Only a bare 1 or 2 is a level; any other first word is the name itself.
  if (name == "1" || name == "2") {
    number = name[0] - '0';
    name = NextWord(cl).text;
  }
  Message status = Message::None;
  name = CutName(name, 8, Message::ProcedureNameTruncated, status);
  if (ln.currentNode < 0) {
    ln.procedure1 = NewNode(ln, NodeKind::Procedure1, 0, -1);
    EnterNewSegment(ln, ln.procedure1, name);
    return status;
  }
  NodeKind kind = ln.nodes[ln.currentNode].kind;
  if (kind == NodeKind::Task || kind == NodeKind::Phase) return Message::ProcedureAfterTask;
  // Under a first-level procedure, a command without the level 1 opens a second-level one as its
  // child. In the cases left below, the same node gets a further segment and the data and commons
  // move into it.
  if (kind == NodeKind::Procedure1 && number != 1) {
    LeaveCurrentSegment(ln);
    if (ln.aborted) return status;
    ln.procedure2 = NewNode(ln, NodeKind::Procedure2, 0, ln.procedure1);
    EnterNewSegment(ln, ln.procedure2, name);
    return status;
  }
  int from = CurrentSegment(ln);
  LeaveCurrentSegment(ln);
  if (ln.aborted) return status;
  NodeSegmentAfterMove(ln, ln.currentNode, name, from, false);
  return status;
}

// Creates the task when there is no node yet or when procedures came before it. Once a task exists
// it is only selected again, and then the name must be the same.
Message SelectOrCreateTask(Linker& ln, std::string name, Message status) {
  if (ln.currentNode < 0) {
    ln.task = NewNode(ln, NodeKind::Task, 0, -1);
    EnterNewSegment(ln, ln.task, name);
    return status;
  }
  NodeKind kind = ln.nodes[ln.currentNode].kind;
  if (kind == NodeKind::Procedure1 || kind == NodeKind::Procedure2) {
    int from = CurrentSegment(ln);
    int parent = ln.currentNode;
    LeaveCurrentSegment(ln);
    if (ln.aborted) return status;
    ln.task = NewNode(ln, NodeKind::Task, 0, parent);
    NodeSegmentAfterMove(ln, ln.task, name, from, true);
    return status;
  }
  // From a task or a phase the task already exists, and its name is that of its first segment.
  int taskSegment = ln.nodes[ln.task].segments.front();
  if (ln.segments[taskSegment].name != Padded(name, 8)) return Message::TaskNameDiffers;
  LeaveCurrentSegment(ln);
  ln.currentNode = ln.task;
  ln.readSegment = CurrentSegment(ln);
  return status;
}

Message CommandTask(Linker& ln, CommandLine& cl) {
  Message status = Message::None;
  std::string name = CutName(NextWord(cl).text, 8, Message::TaskNameTruncated, status);
  return SelectOrCreateTask(ln, name, status);
}

Message CommandPhase(Linker& ln, CommandLine& cl) {
  Number level = NextNumber(cl);
  if (!level.found) return Message::PhaseLevelExpected;
  auto wanted = static_cast<std::int16_t>(level.value);
  int currentLevel = ln.currentNode >= 0 && ln.nodes[ln.currentNode].kind == NodeKind::Phase
                         ? ln.nodes[ln.currentNode].level
                         : 0;
  // A phase may go at most one level deeper than the current one: from level 2, the values 0 to 3
  // are accepted. A task counts as level 0.
  if (wanted < 0 || wanted > currentLevel + 1) return Message::InvalidPhaseLevel;
  Message status = Message::None;
  std::string name = CutName(NextWord(cl).text, 8, Message::PhaseNameTruncated, status);
  if (wanted == 0) return SelectOrCreateTask(ln, name, status);
  if (ln.currentNode < 0) return Message::PhaseBeforeTask;
  const Node& current = ln.nodes[ln.currentNode];
  if (current.kind == NodeKind::Procedure1 || current.kind == NodeKind::Procedure2) return Message::PhaseUnderProcedure;
  LeaveCurrentSegment(ln);
  if (ln.aborted) return status;
  int parent = ln.currentNode;
  // Climbs to the phase at the wanted level and takes its parent, so the new phase becomes a
  // sibling. From level 3, PHASE 2 climbs to the level 2 phase and hangs the new one under its
  // level 1 parent.
  if (current.kind == NodeKind::Phase && current.level >= wanted) {
    int at = ln.currentNode;
    while (ln.nodes[at].kind == NodeKind::Phase && ln.nodes[at].level > wanted)
      at = ln.nodes[at].parent;
    parent = ln.nodes[at].parent;
  }
  int node = NewNode(ln, NodeKind::Phase, wanted, parent);
  ln.nodes[node].alignment = ln.pendingAlignment;
  ln.pendingAlignment = 0;
  EnterNewSegment(ln, node, name);
  return status;
}

Message CommandSection(Linker& ln, CommandLine& cl, bool program) {
  if (ln.currentNode < 0) return Message::NothingEstablished;
  Number origin = NextNumber(cl);
  int segment = CurrentSegment(ln);
  int section = NewSection(ln, segment, origin.found, origin.value);
  if (ln.aborted) return Message::None;
  Segment& owner = ln.segments[segment];
  (program ? owner.programStream : owner.dataStream) = -1;
  (program ? owner.programSections : owner.dataSections).push_back(section);
  (program ? owner.program : owner.data) = section;
  // Kept from PROGRAM and DATA alike; CommandAllocate gives this origin to the data section it
  // opens.
  ln.latestOriginGiven = origin.found;
  ln.latestOrigin = origin.value;
  int open = program ? owner.dataStream : owner.programStream;
  // If the segment's other stream is open, its byte count must include the item for the section
  // change.
  if (open >= 0) ln.streams[open].bytes += SectionChangeItem(ln, owner);
  return Message::None;
}

Message CommandCommon(Linker& ln, CommandLine& cl) {
  if (ln.currentNode < 0) return Message::NothingEstablished;
  Number origin = NextNumber(cl);
  std::vector<std::string> names;
  for (;;) {
    Word word = NextWord(cl);
    if (!word.text.empty()) names.push_back(word.text);
    if (word.terminator == kEndOfLine) break;
  }
  // Without names the command sets the general common origin, or clears it when there is no number
  // either. A set origin must be cleared before another is accepted.
  if (names.empty()) {
    if (!origin.found) {
      ln.commonOriginSet = false;
      return Message::None;
    }
    if (ln.commonOriginSet) return Message::CommonOriginAlreadySet;
    ln.commonOriginSet = true;
    ln.commonOrigin = origin.value;
    return Message::None;
  }
  int segment = CurrentSegment(ln);
  int previous = -1;
  for (std::size_t k = 0; k < names.size(); ++k) {
    Message status = Message::None;
    std::string name = CutName(names[k], 6, Message::CommonNameTruncated, status);
    int symbol = FindCommon(ln, Padded(name, 6));
    if (symbol < 0) {
      symbol = InsertSymbol(ln, name, segment);
      if (ln.aborted) return Message::None;
      ln.symbols[symbol].common = true;
    } else if (ln.symbols[symbol].segment != segment) {
      if (ln.symbols[symbol].commonOriginGiven) return Message::CommonOriginRedefined;
      int section = ln.symbols[symbol].commonSection;
      if (section >= 0) {
        // The section must leave its old list before MoveSection runs, because its segment field
        // is what finds that list.
        std::erase(ln.segments[ln.sections[section].segment].commonSections, section);
        ln.segments[segment].commonSections.push_back(section);
        MoveSection(ln, section, segment);
      }
      ln.symbols[symbol].segment = segment;
    }
    Symbol& common = ln.symbols[symbol];
    common.placedByCommon = true;
    if (k > 0 && (common.commonOriginGiven || common.predecessor >= 0)) return Message::CommonOriginRedefined;
    // "COMMON 0A000 A,B,C" fixes A at 0xA000, puts B behind A and C behind B. The followers get no
    // address here; PlaceChainedCommons works them out once the lengths are final.
    if (origin.found) {
      if (k == 0) {
        common.commonOriginGiven = true;
        ln.values[common.object] = origin.value;
        ln.absoluteFlags[common.object] = 1;
      } else {
        common.followsPredecessor = true;
        common.predecessor = previous;
        ln.commonChain.push_back(symbol);
      }
    }
    previous = symbol;
    // A name that had to be cut is still handled, but the names after it are not.
    if (status != Message::None) return status;
  }
  return Message::None;
}

Message CommandAllocate(Linker& ln) {
  if (ln.currentNode < 0) return Message::AllocateWithoutPhase;
  int segment = CurrentSegment(ln);
  CloseStreams(ln, segment);
  Segment& owner = ln.segments[segment];
  // Data and commons join the program list in this order, so they are placed before any program
  // section added later. The allocated flag keeps the commons here when a task takes over.
  for (int section : owner.dataSections) owner.programSections.push_back(section);
  for (int section : owner.commonSections) {
    owner.programSections.push_back(section);
    ln.sections[section].allocated = true;
  }
  owner.dataSections.clear();
  owner.commonSections.clear();
  for (int section : ln.segments[segment].programSections)
    if (ln.sections[section].length > ln.moduleBufferSize)
      ln.moduleBufferSize = ln.sections[section].length;
  // Later modules need sections of their own, since the old ones now have their place in the
  // program list.
  int program = NewSection(ln, segment, false, 0);
  int data = NewSection(ln, segment, ln.latestOriginGiven, ln.latestOrigin);
  if (ln.aborted) return Message::None;
  Segment& again = ln.segments[segment];
  again.programSections.push_back(program);
  again.dataSections.push_back(data);
  again.program = program;
  again.data = data;
  return Message::None;
}

Message CommandNomap(Linker& ln, CommandLine&) {
  // NOMAP must come before any PROCEDURE, TASK or PHASE has made a node.
  if (!ln.nodes.empty()) return Message::FirstPhaseDefined;
  ln.moduleTable = false;
  return Message::None;
}

// A setting that a keyword turns on or off and that takes no operand.
template <bool Linker::*kSetting, bool kValue>
Message CommandSetting(Linker& ln, CommandLine&) {
  ln.*kSetting = kValue;
  return Message::None;
}

Message CommandEnd(Linker&, CommandLine& cl) {
  cl.last = true;
  return Message::None;
}

Message CommandNothing(Linker&, CommandLine&) { return Message::None; }
Message CommandProgram(Linker& ln, CommandLine& cl) { return CommandSection(ln, cl, true); }
Message CommandData(Linker& ln, CommandLine& cl) { return CommandSection(ln, cl, false); }
Message CommandAllocateLine(Linker& ln, CommandLine&) { return CommandAllocate(ln); }

// In the order of the abbreviation search: the first keyword whose first four letters match wins.
constexpr Keyword kKeywords[] = {
    {"END", CommandEnd},
    {"AUTO", CommandSetting<&Linker::autocall, true>},
    {"DATA", CommandData},
    {"FIND", CommandFind},
    {"PAGE", CommandPage},
    {"SYMT", CommandSetting<&Linker::symbolRecords, true>},
    {"TASK", CommandTask},
    {"ASCII", nullptr},
    {"ENTRY", CommandEntry},
    {"NOMAP", CommandNomap},
    {"PHASE", CommandPhase},
    {"SHARE", CommandNothing, true},
    {"TRACE", CommandTrace},
    {"ADJUST", CommandAdjust},
    {"COMMON", CommandCommon},
    {"FORMAT", CommandFormat},
    {"NOAUTO", CommandSetting<&Linker::autocall, false>},
    {"NOPAGE", CommandSetting<&Linker::newPage, false>},
    {"NOSYMT", CommandSetting<&Linker::symbolRecords, false>},
    {"SEARCH", CommandSearch},
    {"INCLUDE", CommandInclude},
    {"LIBRARY", CommandLibrary},
    {"PROGRAM", CommandProgram},
    {"REPLACE", CommandReplace},
    {"ALLOCATE", CommandAllocateLine},
    {"PROCEDURE", CommandProcedure},
    {"COMPRESSED", nullptr},
};

// Nothing when the word is no keyword known at this point.
const Keyword* MatchKeyword(const Linker& ln, std::string_view word) {
  auto known = [&](const Keyword& keyword) { return !keyword.afterTraceBit1 || ln.shareKnown; };
  // Keywords are compared as ten blank-padded characters, so a longer word matches none.
  std::string key = Padded(word, 10);
  for (const Keyword& keyword : kKeywords)
    if (known(keyword) && Padded(keyword.name, 10) == key) return &keyword;
  // Tried only after no full keyword matched, and only for words of exactly four letters: "PROC"
  // is PROCEDURE and "PROG" is PROGRAM, but "PROCE" is nothing.
  if (word.size() == 4)
    for (const Keyword& keyword : kKeywords)
      if (known(keyword) && Padded(keyword.name, 10).compare(0, 4, word) == 0) return &keyword;
  return nullptr;
}

// Runs the command of one line; a line without a word is no command.
Message Dispatch(Linker& ln, CommandLine& cl) {
  const std::string word = NextWord(cl).text;
  // Blank lines and lines that start with ";" or a comma end here without a message.
  if (word.empty()) return Message::None;
  const Keyword* keyword = MatchKeyword(ln, word);
  if (keyword == nullptr || keyword->run == nullptr) return Message::UnrecognizedCommand;
  return keyword->run(ln, cl);
}

}  // namespace

void ReadCommands(Linker& ln) {
  bool end = false;
  while (!end && !ln.aborted) {
    Message status = Message::None;
    std::string_view raw;
    // Running out of lines before END is an error, but it ends the loop like END does.
    if (!NextSourceLine(ln.control, raw)) {
      status = Message::PrematureEnd;
      end = true;
    } else {
      CommandLine cl;
      cl.length = static_cast<int>(std::min<std::size_t>(raw.size(), kRecordColumns));
      // The scanners read beyond the characters copied, so the blanks must be there first. Input
      // past the last column is cut off.
      std::memset(cl.text, ' ', sizeof cl.text);
      std::memcpy(cl.text, raw.data(), cl.length);
      // The line is echoed before its command runs, so messages follow the line they belong to.
      MapText(ln, std::string_view(cl.text, cl.length));
      MapNewLine(ln);
      status = Dispatch(ln, cl);
      end = cl.last;
    }
    if (ln.aborted) return;
    if (status != Message::None) {
      // The file status is reported first, and the command's own message after it.
      if (ln.fileStatus != 0) ReportMessage(ln, Message::FileStatus);
      ReportMessage(ln, status);
    }
  }
}

}  // namespace quarn
