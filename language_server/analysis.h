// One open document assembled in-process as quarnmac would assemble it, and what the run found,
// with the assembler's places (file, line from 1, column from 1) turned into the editor's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "assembler/editor_run.h"
#include "language_server/documents.h"

namespace quarn::lsp {

struct Analysis {
  std::string uri;
  RunFacts facts;
  // The files of the run as facts.files lists them: the document's text as it was assembled, the
  // COPY files as they stand on disk.
  std::vector<Document> files;
  // Why the run stopped, when it could not be done (a macro past the assembler's bounds): the
  // last line quarnmac would have shown.
  std::string halt;
};

// The assembler's bounds on what macro calls may read, as quarnmac has them unless lowered (the
// fuzz target lowers them, as the assembler's does).
struct MacroBounds {
  long mostLinesRead = MacroState{}.mostLinesRead;
  long deepestExpansion = MacroState{}.deepestExpansion;
};

void Analyse(const Document& document, const MacroBounds& bounds, Analysis& analysis);

// A line (from 0) of one file of the run; empty where there is none.
std::string_view FileLine(const Analysis& analysis, int file, int line);
const std::string& FileUri(const Analysis& analysis, int file);

// The editor's range of a place: the name where it stands on the line, else the word at the
// place's column; a place without a column (a line of a macro call) is the line's operation.
Range PlaceRange(const Analysis& analysis, const FactPlace& place, std::string_view name = "");

// The module of the main source that holds a line (from 0), or null.
const ModuleFacts* ModuleAtLine(const Analysis& analysis, int line);

std::string TrimmedName(const Name& name);
int SymbolIndex(const ModuleFacts& module, std::string_view name);  // -1: not there
const FactMacro* FindMacro(const ModuleFacts& module, std::string_view name);
// The reference that defines a symbol, or null.
const FactReference* Definition(const ModuleFacts& module, int symbol);

}  // namespace quarn::lsp
