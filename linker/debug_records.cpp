// The linker's side of --debug-info and --symbols: each module's debug information read from
// beside the file it came from, checked against its object's stamp, moved to where the module
// was placed; the program's file written beside the load file; the plain symbol list.
#include "linker/debug_records.h"

#include <algorithm>
#include <map>
#include <optional>

#include "debug_info/debug_info.h"
#include "linker/link.h"
#include "platform/number_text.h"

namespace quarn {
namespace {

using debug_info::SectionKind;

std::string Trimmed(std::string_view text) { return std::string(WithoutTrailingBlanks(text)); }

// The map's "MM/DD/YY" in the form the debug information's stamps take.
debug_info::Stamp LinkStamp(const Linker& ln) {
  std::string date = ln.linkDate;
  std::replace(date.begin(), date.end(), '/', '-');
  return {date, ln.linkTime};
}

// A common section is told by its commonSymbol before the segments' data lists are looked at, and
// a section in no such list counts as program, so Program is the fallback and not a test.
SectionKind KindOfSection(const Linker& ln, int index) {
  if (index < 0) return SectionKind::Absolute;
  if (ln.sections[index].commonSymbol >= 0) return SectionKind::Common;
  for (const Segment& segment : ln.segments)
    if (std::find(segment.dataSections.begin(), segment.dataSections.end(), index) != segment.dataSections.end())
      return SectionKind::Data;
  return SectionKind::Program;
}

debug_info::Section SymbolSection(const Linker& ln, const Symbol& symbol) {
  if (symbol.absolute || symbol.section < 0) return {SectionKind::Absolute, {}};
  SectionKind kind = KindOfSection(ln, symbol.section);
  if (kind != SectionKind::Common) return {kind, {}};
  // The common's name goes along because a module can have several commons. It is trimmed the same
  // way as the names PlacedBase compares it with.
  return {kind, Trimmed(ln.symbols[ln.sections[symbol.section].commonSymbol].name)};
}

// Every symbol the program defines, at its address; the commons are sections, not symbols.
std::vector<debug_info::SymbolRecord> GlobalSymbols(const Linker& ln) {
  std::vector<debug_info::SymbolRecord> globals;
  for (const Symbol& symbol : ln.symbols) {
    if (!symbol.defined || symbol.common) continue;
    // The address comes from ln.values at the symbol's object number, not from the symbol itself.
    globals.push_back({Trimmed(symbol.name), debug_info::SymbolKind::Global, SymbolSection(ln, symbol),
                       ln.values[symbol.object], 0, 0});
  }
  return globals;
}

// Where the linker put a section of the module: the section's origin and the module's place in it.
std::optional<std::uint16_t> PlacedBase(const Linker& ln, const ModulePlacement& placement,
                                        const debug_info::Section& section) {
  // No value means the section has no place in this link, and Placed then leaves the location as
  // it found it. That differs from 0, which is the real base of absolute locations.
  switch (section.kind) {
    case SectionKind::Absolute: return 0;
    case SectionKind::External: return std::nullopt;
    case SectionKind::Program:
      if (placement.programSection < 0) return std::nullopt;
      // With a section origin of 0x0100 and the module 0x0020 into it, the base is 0x0120. The sum
      // is kept to 16 bits, as addresses are.
      return static_cast<std::uint16_t>(ln.sections[placement.programSection].origin + placement.origin);
    case SectionKind::Data:
      if (placement.dataSection < 0) return std::nullopt;
      return static_cast<std::uint16_t>(ln.sections[placement.dataSection].origin + placement.dataOrigin);
    case SectionKind::Common:
      // The search covers this module's own commons, by trimmed name. The commonSection test must
      // come before the return, since a negative one cannot index ln.sections.
      for (int symbol : placement.commons)
        if (Trimmed(ln.symbols[symbol].name) == section.commonName && ln.symbols[symbol].commonSection >= 0)
          return ln.sections[ln.symbols[symbol].commonSection].origin;
      return std::nullopt;
  }
  return std::nullopt;
}

// What a found module's locations are relative to: 0 in the assembler's file, the old base in a
// linked program's.
std::uint16_t FoundBase(const debug_info::Module& module, const debug_info::Section& section) {
  // A section without a recorded base gives 0, so locations that are already relative to their
  // section need no special case.
  for (const debug_info::SectionBase& base : module.bases)
    if (base.section == section) return base.address;
  return 0;
}

// The module's records at the addresses of this link; the words as pass 2 wrote them.
debug_info::Module Placed(const Linker& ln, const ModulePlacement& placement, const debug_info::Module& found) {
  // The work is done on a copy: FoundBase still needs the old bases in `found` while module.bases
  // is emptied and filled with the new ones.
  debug_info::Module module = found;
  module.bases.clear();
  auto move = [&](const debug_info::Section& section, std::uint16_t& location) {
    std::optional<std::uint16_t> base = PlacedBase(ln, placement, section);
    if (!base) return;
    // Taking off the old base and adding the new one serves both kinds of file. With a new base of
    // 0x0120, location 0x0010 from an assembler's file (base 0) becomes 0x0130, and so does 0x0210
    // from a program linked at 0x0200. A difference below zero wraps in 16 bits and comes right
    // again with the addition.
    location = static_cast<std::uint16_t>(location - FoundBase(found, section) + *base);
    if (section.kind == SectionKind::Absolute) return;
    bool known = false;
    // This runs for each word and symbol moved, so a section's base is added the first time it is
    // met and not again.
    for (const debug_info::SectionBase& kept : module.bases) known = known || kept.section == section;
    if (!known) module.bases.push_back({section, *base});
  };
  for (debug_info::WordRecord& word : module.words) {
    // The move must come first, because the table of pass 2's words is indexed by the address in
    // this link. A 16-bit location cannot run past its 0x10000 entries, which WriteDebugOutputs
    // makes sure exist.
    move(word.section, word.location);
    std::int32_t written = ln.debug.words[word.location];
    // The table holds 32-bit signed values so that -1, no word here, stays apart from the word
    // 0xFFFF. Where pass 2 wrote nothing, the word keeps the value from the module's file.
    if (written >= 0) word.value = static_cast<std::uint16_t>(written);
  }
  for (debug_info::SymbolRecord& symbol : module.symbols)
    if (symbol.kind != debug_info::SymbolKind::Ref) move(symbol.section, symbol.value);
  return module;
}

// Identifier, date and time must all agree, so information left from an earlier assembly of a
// module with the same name is turned down.
bool Matches(const ModulePlacement& placement, const debug_info::Module& module) {
  return module.identifier == Trimmed(placement.identifier) && module.stamp.date == placement.date &&
         module.stamp.time == placement.time;
}

// What came of reading one file, kept for all the modules that share it. An empty problem with
// read still false means that it has not been tried yet.
struct FoundFile {
  bool read = false;
  std::string problem;
  debug_info::DebugInfo info;
};

// The module's own block: the one at its place in the file, or else the first that matches.
const debug_info::Module* FindModule(const ModulePlacement& placement, const debug_info::DebugInfo& info) {
  std::size_t index = static_cast<std::size_t>(placement.indexInFile);
  // Even the block at the expected place has its stamp checked. The place is tried first because
  // two modules in a file may carry the same identifier and stamp, and then position alone tells
  // them apart.
  if (index < info.modules.size() && Matches(placement, info.modules[index])) return &info.modules[index];
  for (const debug_info::Module& module : info.modules)
    if (Matches(placement, module)) return &module;
  return nullptr;
}

debug_info::DebugInfo ProgramDebugInfo(Linker& ln) {
  debug_info::DebugInfo program;
  program.linked = true;
  program.loadFile = ln.loadName;
  program.stamp = LinkStamp(ln);
  program.globals = GlobalSymbols(ln);
  // With --symbols alone the program's globals are enough, so no module's file is opened and
  // nothing is reported as unusable.
  if (!ln.debug.on) return program;
  // Keyed by the debug information's file name, so a library that gave many modules is read once.
  std::map<std::string, FoundFile> files;
  std::vector<std::string> unusable;
  for (const ModulePlacement& placement : ln.debug.modules) {
    std::string name = Trimmed(placement.identifier);
    if (placement.file.empty()) {
      unusable.push_back(name + " (inline, no file)");
      continue;
    }
    std::string fileName = debug_info::DebugInfoFileName(placement.file);
    FoundFile& file = files[fileName];
    // A file is read at its first module only: success sets read and failure leaves a problem, and
    // either one stops a second try. A failure without a text becomes "unreadable", because an
    // empty problem is taken as success just below.
    if (!file.read && file.problem.empty() && !debug_info::ReadDebugInfoFile(fileName, file.info, file.problem))
      file.problem = file.problem.empty() ? "unreadable" : file.problem;
    file.read = file.problem.empty();
    const debug_info::Module* found = file.read ? FindModule(placement, file.info) : nullptr;
    if (found == nullptr) {
      // "stale" means that the file was read but held no block matching this module; otherwise the
      // reading problem is given.
      unusable.push_back(name + " (" + (file.read ? fileName + ": stale" : file.problem) + ")");
      continue;
    }
    program.modules.push_back(Placed(ln, placement, *found));
  }
  if (!unusable.empty()) {
    std::string list;
    for (const std::string& entry : unusable) list += (list.empty() ? "" : ", ") + entry;
    // Modules without usable information are left out and named in one message. The link does not
    // fail for them.
    SayOnStandardError(ln, "linked without debug information: " + list);
  }
  return program;
}

// One "ADDR NAME" line per symbol, by address and then name: the program's symbols, and with
// debug information every module's labels too.
std::string SymbolList(const debug_info::DebugInfo& program) {
  std::vector<std::pair<std::uint16_t, std::string>> entries;
  for (const debug_info::SymbolRecord& symbol : program.globals) entries.emplace_back(symbol.value, symbol.name);
  for (const debug_info::Module& module : program.modules)
    for (const debug_info::SymbolRecord& symbol : module.symbols)
      if (symbol.kind == debug_info::SymbolKind::Label) entries.emplace_back(symbol.value, symbol.name);
  // Sorting has to come before unique, which drops equal neighbours only. A name that is both a
  // global and a module's label at 0x0100 is listed once, while the same name at 0x0100 and 0x0200
  // keeps both lines.
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  std::string text;
  for (const auto& [address, name] : entries) {
    AppendHex(text, address, 4);
    text += ' ' + name + '\n';
  }
  return text;
}

}  // namespace

// Link calls this once the three names are final and before any file is opened, so a refusal
// leaves the existing files untouched.
bool DebugOutputsAreDistinct(Linker& ln) {
  struct Named {
    std::string_view what;
    std::string name;
  };
  std::vector<Named> outputs;
  if (ln.debug.on) outputs.push_back({"debug information", debug_info::DebugInfoFileName(ln.loadName)});
  if (!ln.debug.symbolsFile.empty()) outputs.push_back({"symbol list", ln.debug.symbolsFile});
  std::vector<Named> others = {{"map", ln.mapName}, {"load file", ln.loadName}};
  if (FileExists(ln.controlName)) others.push_back({"control file", ln.controlName});
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (IsNullDevice(outputs[i].name)) continue;
    std::string path = CreationPath(outputs[i].name);
    // There are at most two outputs, so at the second one, the symbol list, the debug information
    // joins the names to compare with. At the first it must stay out, or it would clash with
    // itself.
    if (i > 0) others.push_back(outputs[0]);
    for (const Named& other : others) {
      if (IsNullDevice(other.name)) continue;
      // The control file is already there and is resolved as an existing file; the others are
      // resolved as the files that creating them would make.
      std::string otherPath = other.what == "control file" ? ExistingPath(other.name) : CreationPath(other.name);
      if (path != otherPath) continue;
      WriteLine(*ln.console, "The " + std::string(outputs[i].what) + " " + outputs[i].name + " would replace the " +
                                 std::string(other.what) + ".");
      return false;
    }
  }
  return true;
}

// Must be called before the modules of a file are read, since NoteModuleRead takes both the file
// name and the number from here.
void NoteModuleFile(Linker& ln, const std::string& file) {
  ln.debug.file = file;
  ln.debug.nextIndex = 0;
}

void NoteModuleRead(Linker& ln, const ModuleRecord& record,
                    const std::vector<std::pair<std::uint16_t, int>>& commons) {
  LinkDebug& debug = ln.debug;
  ModulePlacement placement;
  placement.file = debug.file;
  // The number counts the modules read from the file. FindInSequential sets it before each read,
  // because there modules can be passed over.
  placement.indexInFile = debug.nextIndex++;
  placement.identifier = record.name;
  placement.date = record.date;
  placement.time = record.time;
  placement.programSection = record.programSection;
  placement.origin = record.origin;
  placement.dataSection = record.dataSection;
  placement.dataOrigin = record.dataOrigin;
  for (const auto& [number, symbol] : commons) placement.commons.push_back(symbol);
  debug.modules.push_back(std::move(placement));
}

void NoteEmittedItem(Linker& ln, char tag, std::uint16_t value) {
  LinkDebug& debug = ln.debug;
  switch (tag) {
    case '9': case 'A':
      // An address item stores no word; it sets where the next one goes. After '9' with 0x0100,
      // two data items fill 0x0100 and 0x0101.
      debug.address = value;
      return;
    // The data tags; a byte ("*") is half a word and names no word of its own.
    case 'B': case 'C': case 'E': case 'N': case 'R': case 'T': case '!': case '#': case '%': case '&':
      if (debug.words.empty()) debug.words.assign(0x10000, -1);
      // The address is 16 bits wide and wraps from 0xFFFF to 0, so the index stays inside the
      // table.
      debug.words[debug.address++] = value;
      return;
    default:
      return;
  }
}

bool WriteDebugOutputs(Linker& ln) {
  if (!ln.debug.on && ln.debug.symbolsFile.empty()) return true;
  // A link that emitted no data word never made the table, yet Placed looks words up in it without
  // a check.
  if (ln.debug.words.empty()) ln.debug.words.assign(0x10000, -1);
  debug_info::DebugInfo program = ProgramDebugInfo(ln);
  IoError error;
  // The debug information is written first, and if that fails the symbol list is not attempted.
  if (ln.debug.on && !debug_info::WriteDebugInfoFile(debug_info::DebugInfoFileName(ln.loadName), program, error)) {
    SayOnStandardError(ln, IoErrorText(error));
    return false;
  }
  if (!ln.debug.symbolsFile.empty() && !WriteWholeFile(ln.debug.symbolsFile, SymbolList(program), error)) {
    SayOnStandardError(ln, IoErrorText(error));
    return false;
  }
  return true;
}

}  // namespace quarn
