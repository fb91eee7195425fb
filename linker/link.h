// The linker's run-wide record and the services its units share. One `Linker` exists per run; every
// operation takes it first. Pass 1 (control file, modules, symbols, allocation) fills it; pass 2 reads
// the record streams and value tables it leaves behind.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "linker/debug_records.h"
#include "linker/messages.h"
#include "platform/console.h"
#include "platform/depfile.h"
#include "platform/files.h"
#include "platform/textfile.h"

namespace quarn {

inline constexpr std::string_view kLinkerBanner = "PC/Kavrillon Family Linker v2.2 84.121  ";
inline constexpr std::string_view kAbnormalEnd = "**** ABNORMAL LINKER TERMINATION ";
inline constexpr std::string_view kFatalLine =
    "FATAL ERRORS - LINKER CANNOT PRODUCE AN OBJECT MODULE";
inline constexpr int kValueSlots = 1101;   // object numbers 0 to 1100
inline constexpr int kSymbolBuckets = 131;
inline constexpr int kRecordColumns = 80;
inline constexpr int kMaxSearchCycles = 10;
inline constexpr int kMaxPlacements = 150;

// Exit statuses of quarnbnd: completed (warnings allowed); errors in the map, fatal or not;
// abnormal termination or a file that could not be written.
inline constexpr int kLinkCompleted = 0;
inline constexpr int kLinkFatal = 1;
inline constexpr int kLinkAbnormal = 2;

// Labels of the commands that bring modules in, shown in the map's module table.
inline constexpr std::string_view kLabelInclude = "INCLUDE   ";
inline constexpr std::string_view kLabelMember = "INCLUDE,  ";
inline constexpr std::string_view kLabelFind = "FIND,     ";
inline constexpr std::string_view kLabelSearch = "SEARCH,   ";
inline constexpr std::string_view kLabelForced = "FORCED,   ";
inline constexpr std::string_view kLabelLibrary = "LIBRARY,  ";

enum class NodeKind : std::uint8_t { Procedure1, Procedure2, Task, Phase };

// A place for program, data or a common. Its origin and length each own an object number, so that
// pass 2 finds them in the value tables: origin at `object`, length at `object + 1`.
struct Section {
  int object = 0;
  int segment = -1;
  bool originGiven = false;   // placed at an absolute origin by a command
  std::uint16_t origin = 0;
  std::uint16_t length = 0;   // the location counter while modules are read
  int alignment = 0;          // exponent; 0 is none
  int commonSymbol = -1;      // the common it holds, for common sections
  bool allocated = false;     // ALLOCATE moved it into the program chain
  bool fromGlobalOrigin = false;  // a common created while the global common origin was set
  std::uint16_t globalOrigin = 0;
};

struct ModuleRecord {
  std::string name;            // 8 characters
  int number = 0;
  int programSection = -1;
  std::uint16_t origin = 0;    // within its program section
  std::uint16_t length = 0;
  int dataSection = -1;
  std::uint16_t dataOrigin = 0;
  std::uint16_t dataLength = 0;
  std::string label;           // 10 characters
  std::string library = "  ";  // identifier of the library it came from
  std::string date = "        ", time = "        ", creator = "      ";
};

// One chain of items for pass 2: a segment's program or data stream between two closings.
struct Stream {
  int segment = -1;
  bool program = true;
  int section = -1;            // section the items being written belong to
  std::string bytes;
};

struct Segment {
  std::string name = "        ";
  int object = 0;
  int node = -1;
  std::vector<int> programSections, dataSections, commonSections;
  int program = -1, data = -1;             // current sections
  int programStream = -1, dataStream = -1;  // open streams, -1 when closed
  std::size_t nameItem = std::string::npos; // where its segment-start item holds the name
  int nameStream = -1;
  std::vector<ModuleRecord> modules;
  bool textModules = false, extendedModules = false, mixWarned = false;
  std::uint16_t origin = 0, length = 0;
};

struct Node {
  NodeKind kind = NodeKind::Task;
  int level = 0;
  int parent = -1, firstChild = -1, nextSibling = -1;
  int alignment = 0;
  std::vector<int> segments;
  std::uint16_t origin = 0, length = 0;
  int regionEnd = 0;   // largest end reached by the node and those below it
};

struct Symbol {
  std::string name;    // 6 characters
  int object = 0;
  int segment = -1;    // owner
  int section = -1;    // the section its value is relative to
  int module = 0;      // defining (or first referencing) module number
  bool defined = false, referenced = false, needsSearch = false, specialData = false;
  bool secondary = false, common = false, commonOriginGiven = false;
  bool followsPredecessor = false;  // a common placed after `predecessor` by COMMON's origin
  bool placedByCommon = false;      // named by COMMON: it stays in that command's segment
  bool searchedFor = false;         // already looked for in the libraries
  bool absolute = false;
  int predecessor = -1;   // common chained after this one by COMMON
  int commonSection = -1;
  int bucketNext = -1;
  int sameName = -1;      // the next older entry of the same name
};

struct Library {
  std::string path;
  int pathSum = 0;
  std::string identifier;
};

struct DirectoryModule {
  std::string name;                  // 8 characters
  std::vector<std::string> entries;  // 6 characters each
};

struct SequentialLibrary {
  std::string path;
  std::string identifier;
  std::vector<DirectoryModule> directory;
};

struct Replacement {
  char from[6];
  char to[6];
};

struct FreeBlock {
  void operator()(void* block) const;
};

// Where lines come from: a text file, or text in memory (the control file of a test or a fuzz run).
struct LineSource {
  TextReader* file = nullptr;
  std::string_view memory;
  std::uint32_t lineNumber = 0;  // of the line last read, so that a message can name it
};
bool NextSourceLine(LineSource& source, std::string_view& line);

struct Linker {
  Console* console = nullptr;
  std::string controlName = "NUL.CTL", mapName = "NUL.MAP", loadName = "NUL.LOD";
  TextReader controlFile;
  LineSource control;
  std::FILE* map = nullptr;
  std::FILE* load = nullptr;   // the load file pass 2 writes
  OutputFile mapOutput, loadOutput;

  // Messages and the run's outcome.
  int messageCount = 0;
  int errorMessages = 0;    // numbered messages of the error class, fatal or not
  int warningMessages = 0;
  int emptyInputs = 0;      // included files that held no module
  // Where messages also go in the compiler form "FILE:LINE: error: TEXT" for editors, the line
  // being the control file's line that was read last; none when null.
  std::FILE* editorDiagnostics = nullptr;
  std::vector<std::string> unresolvedNames;  // as the map lists them
  bool fatal = false;
  bool aborted = false;       // AbortLink ran: everything unwinds to the driver
  int fileStatus = 0;         // last file-system status, 0 = none
  std::string messageName;    // the file or member a file message names
  std::vector<std::string> filesRead;  // host paths of the control file and every object file read

  // Map paging.
  std::string mapLine;        // the line being built
  int line = 0;
  int linesPerPage = 60;
  int page = 1;
  std::string pageHeader;
  std::string linkDate, linkTime;   // "MM/DD/YY", "HH:MM:SS"

  // Settings of the control file.
  bool autocall = true, newPage = true, symbolRecords = true, moduleTable = true;
  bool compressed = false;
  std::string entryName = "      ";
  int pendingAlignment = 0;
  std::uint16_t traceMask = 0;
  bool shareKnown = false;
  bool commonOriginSet = false;
  std::uint16_t commonOrigin = 0;
  bool latestOriginGiven = false;   // origin of the latest PROGRAM or DATA, for later segments
  std::uint16_t latestOrigin = 0;
  std::unique_ptr<Replacement, FreeBlock> replacements;
  int replacementCount = 0, replacementRoom = 0;
  std::vector<Library> libraries;
  std::vector<SequentialLibrary> sequentials;
  int fileIdentifier = 1;
  std::vector<std::string> memberRequests;   // 8 characters
  std::vector<std::string> forcedRequests;   // 6 characters
  std::vector<std::string> forcedSeen;       // every name a forced load asked for
  std::vector<int> commonChain;              // commons chained by COMMON, in order
  std::string label = std::string(kLabelInclude);
  std::string libraryIdentifier = "  ";      // of the library being read, for the module table

  // The phase tree.
  std::vector<Node> nodes;
  std::vector<Segment> segments;
  std::vector<Section> sections;
  int currentNode = -1;
  int procedure1 = -1, procedure2 = -1, task = -1;
  int readSegment = -1;                      // where modules being read go

  // Symbols and values.
  std::array<int, kSymbolBuckets> buckets{};
  // Beside the buckets, whose hash takes two characters of a name and crowds numbered names into
  // few chains: every name's newest entry, by a hash over all six characters, open addressed.
  std::vector<int> nameSlots;
  std::size_t namesIndexed = 0;
  std::vector<Symbol> symbols;               // definition order
  std::array<std::uint16_t, kValueSlots> values{};
  std::array<std::uint8_t, kValueSlots> absoluteFlags{};
  int objectCounter = 1;

  // The header block for pass 2, and module counts.
  char outputHeader = '0';
  std::uint16_t moduleBufferSize = 0;
  std::uint16_t largestSection = 0;
  std::uint16_t entryPoint = 0;
  bool entryRelocatable = false;
  int entrySection = -1;
  std::vector<Stream> streams;               // in chain-start order
  int moduleNumber = 0;
  bool extendedRead = false;
  bool tooLong = false;
  bool entryMissing = false;
  std::vector<int> sortedSymbols;
  std::uint16_t taskRegion = 0;

  LinkDebug debug;  // --debug-info and --symbols
};

// One line "quarnbnd: TEXT" on standard error, after what the console holds so far, so that the
// two stay in order when both go to one place.
void SayOnStandardError(const Linker& ln, const std::string& text);

// link.cpp: the driver.
// With `depfile` wanted, a make rule names the files read as what the load file and map depend on.
// `debug` says whether --debug-info and --symbols were given.
int Link(Console& console, std::string_view commandTail, std::FILE* editorDiagnostics = nullptr,
         const DepfileRequest& depfile = {}, const LinkDebug& debug = {});
bool PromptFileNames(Linker& ln, std::string_view commandTail);
bool OpenLinkFiles(Linker& ln);
void CloseLinkFiles(Linker& ln);

// messages.cpp: numbered messages, the end of a run, heap checks, map lines and paging.
void InitPass1(Linker& ln);
void ReleasePass1(Linker& ln);
void StartMessageLine(Linker& ln);   // the running count and the arrow
void ReportMessage(Linker& ln, Message code);
void AbortLink(Linker& ln);
void* AllocateChecked(Linker& ln, long bytes);
void MapText(Linker& ln, std::string_view text);
void MapNewLine(Linker& ln);
void MapNeedLines(Linker& ln, int count);
void MapSkipLines(Linker& ln, int count);
void MapNewPage(Linker& ln);
void MapLine(Linker& ln, std::string_view text);   // text, then MapNewLine
void WriteMapRaw(Linker& ln, std::string_view text);   // outside the paging, as pass 2 writes

std::string Padded(std::string_view text, std::size_t width);
std::string RightAligned(std::string_view text, int width);
std::string Hex4(unsigned value);
std::uint16_t RoundUp(std::uint16_t counter, int exponent);   // to a multiple of 2 ** exponent

// symbols.cpp: object numbers, the symbol table and its scoping.
int NewObjectNumber(Linker& ln, Message exhausted);
int SymbolBucket(std::string_view name);
// The newest entry of a 6-character name, -1 for none; older ones follow through `sameName`, in
// the order of the name's bucket chain.
int NewestOfName(const Linker& ln, std::string_view padded);
int FindCommon(const Linker& ln, std::string_view padded);
int FindVisibleSymbol(Linker& ln, std::string_view name, int fromNode);
int FindAnySymbol(Linker& ln, std::string_view name);
int InsertSymbol(Linker& ln, std::string_view name, int segment);
int ReferenceSymbol(Linker& ln, int segment, const std::string& name, bool secondary);
void DefineSymbol(Linker& ln, int segment, const std::string& name, std::uint16_t value,
                  bool absolute, int section);
bool VisibleFrom(const Linker& ln, int symbol, int fromNode);
bool IsBelow(const Linker& ln, int node, int ancestor);
int CurrentSegment(const Linker& ln);

// phases.cpp: the phase tree and the record streams.
int NewSection(Linker& ln, int segment, bool originGiven, std::uint16_t origin);
int NewSegment(Linker& ln, int node, std::string_view name);
int NewNode(Linker& ln, NodeKind kind, int level, int parent);
void CloseStreams(Linker& ln, int segment);
void PutItem(Linker& ln, int segment, bool program, int section, std::string_view bytes);
void WriteSegmentStart(Linker& ln, int segment);
std::string WordBytes(std::uint16_t value);
std::string SectionChangeItem(const Linker& ln, const Segment& segment);   // "!P" and "!D"
void EndOutputModules(Linker& ln);

// control_file.cpp: the control-file command loop.
void ReadCommands(Linker& ln);

// object_reader.cpp and libraries.cpp: object records, library search, sequential libraries.
int ReadModules(Linker& ln, LineSource& source, bool inlineText);  // the modules read
bool SearchMembers(Linker& ln, std::vector<std::string>& names, std::string_view label);
void SearchLibraries(Linker& ln, const std::vector<Library>& list, int fromNode, bool repeat);
void FindInSequential(Linker& ln, std::string_view path);
void ResolveForced(Linker& ln);

// allocate.cpp and map.cpp: the end of pass 1.
void EndPass1(Linker& ln);
void AssignAddresses(Linker& ln);
void CompleteEntryPoint(Linker& ln);
void WriteLinkMap(Linker& ln);
void WriteSummary(Linker& ln);

// relocate.cpp: pass 2, the load file.
void RunPass2(Linker& ln);

// A run over a control file held in memory, with the map going to `map`; for tests, benchmarks and
// fuzzing. Pass 2 runs when a load file is given.
int LinkControlText(Linker& ln, std::string_view controlText, std::FILE* map,
                    std::FILE* load = nullptr);

}  // namespace quarn
