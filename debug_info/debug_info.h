// Debug information: what ties the words of a program back to its source. The assembler writes one
// file per source (NAME.QDB, a block per module, locations relative to their sections); the linker
// writes one per program (PROG.QDB, the same blocks with absolute addresses and the program's global
// symbols). The simulator, the disassembler and the profiler read them. The form is text, one record
// per line, with a version line at its head (documented in quarn(5)).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace quarn::debug_info {

inline constexpr std::string_view kVersionLine = "QUARN DEBUG INFORMATION 1";

enum class SectionKind { Absolute, Program, Data, Common, External };

struct Section {
  SectionKind kind = SectionKind::Absolute;
  std::string commonName;  // commons only ("$BLANK" for the blank common), trailing blanks dropped
  bool operator==(const Section&) const = default;
};

// The date and time of an object's end-of-module record (or of the load file's), as written there:
// "MM-DD-YY" and "HH:MM:SS". A module's debug information is current when its stamp and
// identifier are those of the object module beside it.
struct Stamp {
  std::string date = "01-01-80";
  std::string time = "00:00:00";
  bool operator==(const Stamp&) const = default;
};

// A symbol is written once per way it was made: a label that DEF exports gives a Label and a Def
// record. Ref symbols have the External section and value 0; Global symbols are the linked
// program's, outside any module.
enum class SymbolKind { Label, Equ, Def, Ref, Global };

// A source file of a module: the source or a COPY file, with every line the assembler read of it,
// from the first to the last the module read, so that a debugger shows the text as it was
// assembled, however the file changed since.
struct SourceFile {
  std::string name;                // as the assembler opened it
  std::vector<std::string> lines;  // lines[0] is line 1
  bool operator==(const SourceFile&) const = default;
};

// One word the module put into the object (a word under DORG, which reaches no object, has none).
// The line is the one that made the word; for a macro expansion, the line that called the macro.
struct WordRecord {
  int file = 0;  // 1-based index into the module's files
  int line = 0;  // 1-based
  Section section;
  std::uint16_t location = 0;  // in the section (module file) or absolute (linked program)
  std::uint16_t value = 0;     // the word as the object holds it; relocated in a linked program
  bool operator==(const WordRecord&) const = default;
};

struct SymbolRecord {
  std::string name;  // trailing blanks dropped
  SymbolKind kind = SymbolKind::Label;
  Section section;
  std::uint16_t value = 0;
  int file = 0;  // where it was defined; 0 and 0 when that is not known (a Ref, a Global)
  int line = 0;
  bool operator==(const SymbolRecord&) const = default;
};

// Where the linker put one of a module's sections. A linked program keeps them, so that a later
// link that finds this file beside the module's object can take the module's records back to
// their sections.
struct SectionBase {
  Section section;
  std::uint16_t address = 0;
  bool operator==(const SectionBase&) const = default;
};

struct Module {
  std::string identifier;  // the IDT name, trailing blanks dropped
  Stamp stamp;
  std::vector<SectionBase> bases;  // linked programs only
  std::vector<SourceFile> files;
  std::vector<WordRecord> words;  // in the order the module made them
  std::vector<SymbolRecord> symbols;
  bool operator==(const Module&) const = default;
};

struct DebugInfo {
  // A linked program: every location is an absolute address, and `loadFile` and `stamp` name the
  // load file written with it and the date and time of its end record.
  bool linked = false;
  std::string loadFile;
  Stamp stamp;
  std::vector<SymbolRecord> globals;  // linked programs only
  std::vector<Module> modules;
  bool operator==(const DebugInfo&) const = default;
};

// The text form.
std::string DebugInfoText(const DebugInfo& info);
// Reads the text form; on failure `problem` says what is wrong and on which line.
bool ParseDebugInfo(std::string_view text, DebugInfo& info, std::string& problem);

// Files, written whole or not at all.
bool WriteDebugInfoFile(std::string_view dosName, const DebugInfo& info, IoError& error);
// On failure `problem` is one line that names the file.
bool ReadDebugInfoFile(std::string_view dosName, DebugInfo& info, std::string& problem);

// The debug-information file beside an object or load file: its extension becomes QDB.
std::string DebugInfoFileName(std::string_view outputName);

}  // namespace quarn::debug_info
