#include "language_server/analysis.h"

#include <cstdio>
#include <cstdlib>

#include "language_server/source_fields.h"
#include "platform/number_text.h"

namespace quarn::lsp {
namespace {

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// The word a column points at: a name, else the characters up to the next blank or comma.
Span WordAtColumn(std::string_view line, std::size_t column) {
  Span name = NameAt(line, column);
  if (!name.empty() && name.start == column) return name;
  std::size_t end = column;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ',') ++end;
  return {column, end == column ? std::min(column + 1, line.size()) : end};
}

// The last field of the line: where a diagnostic about something missing at its end belongs.
Span LastField(const LineFields& fields) {
  if (!fields.operand.empty()) return fields.operand;
  if (!fields.operation.empty()) return fields.operation;
  return fields.label;
}

std::string LastLine(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  std::size_t start = text.rfind('\n');
  return std::string(start == std::string_view::npos ? text : text.substr(start + 1));
}

}  // namespace

void Analyse(const Document& document, const MacroBounds& bounds, Analysis& analysis) {
  analysis = Analysis{};
  analysis.uri = document.uri;
  EditorRun run;
  run.sourceText = document.text;
  run.folder = FolderOf(document.path);
  Assembler as;
  as.macros.mostLinesRead = bounds.mostLinesRead;
  as.macros.deepestExpansion = bounds.deepestExpansion;
  // The console's lines are the listing's diagnostics, which the editor gets as diagnostics; only
  // a run that could not be done says more there.
  char* console = nullptr;
  std::size_t consoleSize = 0;
  as.console.in = std::fopen("/dev/null", "r");
  as.console.out = open_memstream(&console, &consoleSize);
  int status = 2;
  if (as.console.in != nullptr && as.console.out != nullptr)
    status = RunEditorAssembly(as, run, document.path.empty() ? "UNTITLED.ASM" : document.path);
  if (as.console.in != nullptr) std::fclose(as.console.in);
  if (as.console.out != nullptr) std::fclose(as.console.out);
  if (status == 2) analysis.halt = LastLine(console != nullptr ? console : "");
  std::free(console);
  analysis.facts = std::move(run.facts);
  for (std::size_t file = 0; file < analysis.facts.files.size(); ++file) {
    if (file == 0) {
      analysis.files.push_back(document);
      continue;
    }
    Document copied;
    copied.path = analysis.facts.files[file];
    copied.uri = UriOfPath(copied.path);
    std::string text;
    IoError error;
    if (!ReadWholeFile(copied.path, text, error)) text.clear();
    SetText(copied, std::move(text));
    analysis.files.push_back(std::move(copied));
  }
}

std::string_view FileLine(const Analysis& analysis, int file, int line) {
  if (file < 0 || file >= static_cast<int>(analysis.files.size())) return {};
  return LineText(analysis.files[static_cast<std::size_t>(file)], line);
}

const std::string& FileUri(const Analysis& analysis, int file) {
  if (file < 0 || file >= static_cast<int>(analysis.files.size())) return analysis.uri;
  return analysis.files[static_cast<std::size_t>(file)].uri;
}

Range PlaceRange(const Analysis& analysis, const FactPlace& place, std::string_view name) {
  int row = place.line > 0 ? place.line - 1 : 0;
  std::string_view line = FileLine(analysis, place.file, row);
  Span span = FindName(line, name);
  if (span.empty() && place.column > 0) {
    auto column = static_cast<std::size_t>(place.column - 1);
    // The scanner stands on the blanks before an operand it refused as a whole (a COPY file, an
    // MLIB prefix): the word concerned is the one after them.
    while (column < line.size() && (line[column] == ' ' || line[column] == '\t')) ++column;
    LineFields fields = SplitFields(line);
    if (column >= line.size()) {
      span = LastField(fields);
    } else if (TextOf(line, fields.operation) == "COPY" && column == fields.operand.start) {
      span = fields.operand;  // one file name, whatever characters it holds
    } else {
      span = WordAtColumn(line, column);
    }
  }
  if (span.empty()) span = SplitFields(line).operation;
  if (span.empty()) span = {0, line.size()};
  return {{row, Utf16Column(line, span.start)}, {row, Utf16Column(line, span.end)}};
}

const ModuleFacts* ModuleAtLine(const Analysis& analysis, int line) {
  for (const ModuleFacts& module : analysis.facts.modules)
    if (module.start.file == 0 && module.start.line <= line + 1 && line + 1 <= module.end.line)
      return &module;
  return analysis.facts.modules.empty() ? nullptr : &analysis.facts.modules.back();
}

std::string TrimmedName(const Name& name) {
  return std::string(WithoutTrailingBlanks({name.data(), name.size()}));
}

// A name past six letters is the assembler's symbol of its first six, as MakeName cuts it.
int SymbolIndex(const ModuleFacts& module, std::string_view name) {
  if (name.empty()) return -1;
  Name wanted = MakeName(name);
  for (std::size_t i = 0; i < module.symbols.size(); ++i)
    if (SameName(module.symbols[i].name, wanted)) return static_cast<int>(i);
  return -1;
}

const FactMacro* FindMacro(const ModuleFacts& module, std::string_view name) {
  if (name.empty()) return nullptr;
  Name wanted = MakeName(name);
  // The last definition of a name is the one in force at the module's end.
  for (auto macro = module.macros.rbegin(); macro != module.macros.rend(); ++macro)
    if (SameName(macro->name, wanted)) return &*macro;
  return nullptr;
}

const FactReference* Definition(const ModuleFacts& module, int symbol) {
  for (const FactReference& reference : module.references)
    if (reference.symbol == symbol && reference.definition) return &reference;
  return nullptr;
}

}  // namespace quarn::lsp
