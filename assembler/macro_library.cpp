// Macro libraries: MLIB declares a file-name prefix under which each macro lives in a member file of
// its own. A prefix's MLIST file withdraws the opcodes and macros it names, so that those names
// reach the members; a member is read into the macro store the first time its name is called.
#include <algorithm>
#include <cstring>

#include "assembler/assembler.h"
#include "assembler/editor_run.h"
#include "platform/textfile.h"

namespace quarn {
namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A prefix is at most 8 components of at most 8 characters, each starting with a letter and
// separated by "/"; a blank or tab ends it. Starting with a letter keeps every member below the
// current directory.
bool IsValidPrefix(std::string_view prefix) {
  std::size_t end = prefix.find_first_of(" \t");
  if (end != std::string_view::npos) prefix = prefix.substr(0, end);
  if (prefix.empty()) return false;
  int components = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = prefix.find('/', start);
    std::string_view component =
        prefix.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (component.empty() || !IsLetter(component[0]) || component.size() > 8) return false;
    if (++components > 8) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

void LoadLine(Assembler& as, std::string_view text) {
  std::size_t length = text.size() < kLineColumns ? text.size() : kLineColumns;
  std::memcpy(as.statement.line.data() + 1, text.data(), length);
  std::memset(as.statement.line.data() + 1 + length, ' ', kLineColumns - length);
}

// Each line of the list names, in its first 6 columns, an opcode or a macro to withdraw.
void ReadMacroList(Assembler& as, const std::string& prefix) {
  std::string name = EditorName(as, prefix + "MLIST");
  if (!FileExists(name)) return;
  TextReader reader;
  IoError error;
  if (!OpenText(reader, name, error)) return;
  as.filesRead.push_back(ExistingPath(name));
  std::string_view line;
  while (NextLine(reader, line)) {
    // A line without a name could only meet entries already withdrawn.
    if (line.empty() || line[0] == ' ' || line[0] == '\t') continue;
    Name withdrawn = MakeName(line.substr(0, line.size() < 6 ? line.size() : 6));
    if (const OpcodeEntry* entry = LookUpOpcode(as.opcodes, withdrawn)) {
      as.opcodes.entries[static_cast<std::size_t>(entry - as.opcodes.entries.data())].name.fill(' ');
      as.macros.opcodesRedefined = true;
    } else if (int macro = FindMacro(as, withdrawn); macro >= 0) {
      as.macros.macros[static_cast<std::size_t>(macro)].name.fill(' ');
      as.macros.macrosRedefined = true;
    }
  }
  CloseText(reader);
}

// Stores the member's definition; the macro it defined, or -1 with the library error.
int ReadMember(Assembler& as, TextReader& reader, const std::string& path) {
  // The member's lines pass through the line buffer; the statement that called for it gets its
  // line back whole, without what storing the member raised.
  const Statement callingStatement = as.statement;
  int macro = -1;
  bool complete = false;
  std::string_view text;
  int lineNumber = 0;
  while (!complete && NextLine(reader, text) && CountLineRead(as)) {
    ++lineNumber;
    LoadLine(as, text);
    if (as.statement.line[1] == '*') continue;
    StartLine(as);
    ScanFields(as);
    MacroKeyword keyword = KeywordOf(as.statement.token);
    if (macro < 0) {
      if (!as.statement.hasLabel || keyword != MacroKeyword::Macro) break;
      OpenDefinition(as);
      if (as.editor != nullptr) KeepMacro(as, {FactFile(*as.editor, path), lineNumber, 1});
      macro = as.macros.open;
      continue;
    }
    StoreDefinitionLine(as, macro);
    complete = keyword == MacroKeyword::End;
  }
  if (macro >= 0) CloseDefinition(as);
  as.statement = callingStatement;
  if (macro < 0) {
    RecordDiagnostic(as, kLibraryMemberNotMacro);
    return -1;
  }
  if (!complete) {
    RemoveMacro(as, macro);
    RecordDiagnostic(as, kLibraryMemberIncomplete);
    return -1;
  }
  return macro;
}

}  // namespace

void DeclareLibrary(Assembler& as, std::string_view prefix) {
  if (!IsValidPrefix(prefix)) {
    RecordDiagnostic(as, kLibraryPrefixInvalid);
    return;
  }
  std::string valid(prefix.substr(0, prefix.find_first_of(" \t")));
  // Newest first, each prefix once: a prefix declared again moves to the front, which searches
  // the members in the same order as a second copy in front would, without trying its files twice.
  std::vector<std::string>& libraries = as.module.libraries;
  auto declared = std::find(libraries.begin(), libraries.end(), valid);
  if (declared != libraries.end()) {
    std::rotate(libraries.begin(), declared, declared + 1);
  } else {
    libraries.insert(libraries.begin(), valid);
  }
  ReadMacroList(as, valid);
}

int LookUpLibraryMacro(Assembler& as, const Name& name) {
  std::string member(name.data(), name.size());
  member.resize(member.find(' ') == std::string::npos ? member.size() : member.find(' '));
  for (const std::string& prefix : as.module.libraries) {
    std::string file = EditorName(as, prefix + member);
    if (as.missingMembers.contains(file)) continue;
    TextReader reader;
    IoError error;
    // A FIFO is no member: it could not be read again in pass 2.
    if (GivesItsLinesOnce(file) || !OpenText(reader, file, error)) {
      as.missingMembers.insert(std::move(file));
      continue;
    }
    std::string path = ExistingPath(file);
    as.filesRead.push_back(path);
    int macro = ReadMember(as, reader, path);
    CloseText(reader);
    return macro;
  }
  return -1;
}

}  // namespace quarn
