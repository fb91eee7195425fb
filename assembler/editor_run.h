// An editor's run of the assembler (the language server's): the main source comes from the text
// the editor holds, not from its file; the work files stay in memory and the listing and object go
// nowhere, so that the run writes nothing and two editors on one folder never meet; relative COPY
// and MLIB names are taken from the source's own folder, as quarnmac run there would take them.
// What pass 2 finds is kept for the editor's questions: every diagnostic with its place, every
// module with its symbols, their references and its macros.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/assembler.h"

namespace quarn {

// A place in a source: the file (an index into RunFacts::files, 0 the main source), the line as
// the listing numbers it, and the column from 1 of the word concerned; 0 for a line of a macro
// call, whose expanded text stands nowhere in the file.
struct FactPlace {
  int file = 0;
  int line = 0;
  int column = 0;
};

struct FactDiagnostic {
  FactPlace place;
  std::uint8_t code = 0;  // a Diagnostic
};

struct FactReference {
  int symbol = 0;  // an index into ModuleFacts::symbols
  FactPlace place;
  bool definition = false;
};

struct FactMacro {
  Name name{};
  FactPlace place;         // its "$MACRO" line
  std::string prototype;   // that line as written, trailing blanks removed
};

struct ModuleFacts {
  Ident identifier{};
  FactPlace start, end;    // its first and last line
  std::vector<Section> sections;
  std::vector<Symbol> symbols;  // as pass 2 leaves them, the predefined ones included
  std::vector<FactReference> references;
  std::vector<FactMacro> macros;
};

struct RunFacts {
  std::vector<std::string> files;  // host paths
  std::vector<FactDiagnostic> diagnostics;
  std::vector<ModuleFacts> modules;
};

struct EditorRun {
  std::string_view sourceText;
  std::string folder;  // relative COPY and MLIB names are found from here
  RunFacts facts;
  ModuleFacts module;  // the module pass 2 is in
  std::array<int, kSourceLevels> levelFiles{};  // the file each source level reads, as an index of `files`
};

// Assembles `run.sourceText` as the file `sourcePath` in both passes, with the facts kept in `run`.
// The status as quarnmac's: 0 no errors, 1 errors, 2 the run could not be done.
int RunEditorAssembly(Assembler& as, EditorRun& run, std::string_view sourcePath);

// A name as the run opens it: relative names from the run's folder.
std::string EditorName(const Assembler& as, std::string_view typed);
int FactFile(EditorRun& run, const std::string& path);
// The place of the line being assembled (a macro call's line for the lines of its expansion).
// Pass 2 only: the places are counted as pass 2 reads the lines.
FactPlace CurrentPlace(const Assembler& as, int column);

// Hooks: the passes call them only in an editor's run.
void KeepSourceFile(EditorRun& run, int level, const std::string& path);
void KeepDiagnostics(Assembler& as);  // before the line's diagnostics are written and emptied
void KeepReference(Assembler& as, int symbol, bool definition);
void KeepMacro(Assembler& as, const FactPlace& place);  // a definition has just been opened
void StartKeptModule(Assembler& as);
void EndKeptModule(Assembler& as);  // before the symbol table is reset

}  // namespace quarn
