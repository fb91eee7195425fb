// What an editor's run keeps of pass 2: every diagnostic at its place, every module's symbols with
// their references, and its macros. The passes call these hooks at a few points, each behind the
// one pointer to the editor's run, so quarnmac's own runs do nothing more than before.
#include "assembler/editor_run.h"

namespace quarn {

std::string EditorName(const Assembler& as, std::string_view typed) {
  if (as.editor == nullptr || typed.empty() || typed.front() == '/' || IsNullDevice(typed))
    return std::string(typed);
  return as.editor->folder + "/" + std::string(typed);
}

int FactFile(EditorRun& run, const std::string& path) {
  std::vector<std::string>& files = run.facts.files;
  for (std::size_t file = 0; file < files.size(); ++file)
    if (files[file] == path) return static_cast<int>(file);
  files.push_back(path);
  return static_cast<int>(files.size()) - 1;
}

FactPlace CurrentPlace(const Assembler& as, int column) {
  const EditorRun& run = *as.editor;
  auto level = static_cast<std::size_t>(as.level);
  return {run.levelFiles[level], as.levels[level].fileLine, as.macros.depth > 0 ? 0 : column};
}

void KeepSourceFile(EditorRun& run, int level, const std::string& path) {
  run.levelFiles[static_cast<std::size_t>(level)] = FactFile(run, path);
}

void KeepDiagnostics(Assembler& as) {
  const Statement& statement = as.statement;
  for (std::size_t i = 0; i < static_cast<std::size_t>(statement.diagnosticCount); ++i)
    as.editor->facts.diagnostics.push_back(
        {CurrentPlace(as, statement.diagnosticColumns[i]), statement.diagnostics[i]});
}

void KeepReference(Assembler& as, int symbol, bool definition) {
  as.editor->module.references.push_back({symbol, CurrentPlace(as, 0), definition});
}

void KeepMacro(Assembler& as, const FactPlace& place) {
  if (!IsPass2(as) || as.macros.open < 0) return;
  std::string prototype(as.statement.line.data() + 1, kLineColumns);
  prototype.erase(prototype.find_last_not_of(" \t") + 1);
  as.editor->module.macros.push_back({as.statement.label, place, std::move(prototype)});
}

void StartKeptModule(Assembler& as) {
  EditorRun& run = *as.editor;
  run.module = ModuleFacts{};
  run.module.start = {run.levelFiles[0], as.levels[0].fileLine + 1, 0};
}

void EndKeptModule(Assembler& as) {
  EditorRun& run = *as.editor;
  ModuleFacts& module = run.module;
  module.identifier = as.module.identifier;
  module.end = {run.levelFiles[0], as.levels[0].fileLine, 0};
  module.sections = as.module.sections;
  module.symbols = as.module.symbols.symbols;
  run.facts.modules.push_back(std::move(module));
}

}  // namespace quarn
