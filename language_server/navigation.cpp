// Navigation over what the runs found: a symbol's definition (through REF and DEF into the other
// open documents), a macro's "$MACRO" line, the file a COPY names; a symbol's references from the
// cross-reference of its module and of the modules that import or export it; the modules, labels
// and macros of a document and of the whole workspace.
#include <algorithm>
#include <set>

#include "language_server/server.h"
#include "language_server/source_fields.h"
#include "language_server/symbol_text.h"

namespace quarn::lsp {
namespace {

// A symbol that is only imported does not count, whatever its flags: it must be defined in this
// module too.
bool Exported(const Symbol& symbol) {
  return symbol.kind == SymbolKind::Defined && (symbol.macroFlags & kDef) != 0;
}

// Gives a null Json, which a client reads as "nothing found", when the cross-reference holds no
// definition of the symbol. The two-argument Definition called here searches a module's
// references; it is not the request handler below.
Json DefinitionLocation(const SymbolInRun& at, std::string_view name) {
  const FactReference* definition = Definition(*at.module, at.symbol);
  if (definition == nullptr) return Json();
  return LocationJson(FileUri(*at.analysis, definition->place.file),
                      PlaceRange(*at.analysis, definition->place, name));
}

// The file a COPY line names, found as the assembler finds it from the document's folder.
Json CopiedFile(const RequestedPlace& place) {
  LineFields fields = SplitFields(place.line);
  // The cursor may stand anywhere from the operand's start onwards. The test for an empty operand
  // also guards name.front() below.
  if (TextOf(place.line, fields.operation) != "COPY" || place.column < fields.operand.start ||
      fields.operand.empty())
    return Json();
  std::string name(TextOf(place.line, fields.operand).substr(0, 59));
  // A relative name is put after the document's folder: "defs.inc" beside "/src/main.asm" becomes
  // "/src/defs.inc". With no slash in the document's path, npos + 1 wraps to 0 and the name stands
  // alone.
  std::string path = name.front() == '/' ? name : place.document->path.substr(
      0, place.document->path.rfind('/') + 1) + name;
  path = ExistingPath(path);
  if (!FileExists(path)) return Json();
  // The empty range points at the very start of the copied file.
  return LocationJson(UriOfPath(path), Range{});
}

// The flat form of a symbol, with its module named as the container; workspace search uses it, and
// so does the document outline for clients that take no hierarchy.
Json SymbolInformation(std::string_view name, int kind, const Json& location,
                       std::string_view container) {
  return {{"name", name}, {"kind", kind}, {"location", location}, {"containerName", container}};
}

// The module's own symbols and macros whose definitions stand in the file, each as
// (name, kind, detail, place).
struct Defined {
  std::string name;
  int kind;
  std::string detail;
  FactPlace place;
};

// File 0 is the document itself, and a negative `file` takes the definitions of every file the
// module read.
std::vector<Defined> DefinedIn(const ModuleFacts& module, int file) {
  std::vector<Defined> found;
  // A label defined twice is given once, at its first definition.
  std::vector<bool> given(module.symbols.size(), false);
  for (const FactReference& reference : module.references) {
    if (!reference.definition || (file >= 0 && reference.place.file != file)) continue;
    const Symbol& symbol = module.symbols[static_cast<std::size_t>(reference.symbol)];
    if (symbol.kind != SymbolKind::Defined || given[static_cast<std::size_t>(reference.symbol)]) continue;
    // Marked only after the file test, so a label first defined in another file is still given at
    // its first definition in the file asked for.
    given[static_cast<std::size_t>(reference.symbol)] = true;
    found.push_back({TrimmedName(symbol.name), SymbolKindOf(module, symbol),
                     ValueText(module, symbol), reference.place});
  }
  for (const FactMacro& macro : module.macros)
    if (file < 0 || macro.place.file == file)
      found.push_back({TrimmedName(macro.name), kFunctionSymbol, macro.prototype, macro.place});
  return found;
}

}  // namespace

std::vector<SymbolInRun> LinkedSymbols(Server& server, const SymbolInRun& start,
                                       std::string_view name) {
  const Symbol& symbol = start.module->symbols[static_cast<std::size_t>(start.symbol)];
  // A name neither exported nor imported is private to its module, so the other documents need not
  // be analysed for it.
  if (!Exported(symbol) && symbol.kind != SymbolKind::External) return {start};
  AnalyseAll(server);
  std::vector<SymbolInRun> linked;
  for (const auto& [uri, analysis] : server.analyses)
    for (const ModuleFacts& module : analysis.facts.modules) {
      int index = SymbolIndex(module, name);
      if (index < 0) continue;
      const Symbol& other = module.symbols[static_cast<std::size_t>(index)];
      // A module that merely has a private label of the same name is left out. The results follow
      // the order of server.analyses, so the starting symbol need not come first, and their
      // pointers lead into those analyses.
      if (&module == start.module || Exported(other) || other.kind == SymbolKind::External)
        linked.push_back({&analysis, &module, index});
    }
  return linked;
}

// The module stays null when there is no analysis, so callers test it before they look up a name.
PlaceInRun AnalysedPlace(Server& server, const RequestedPlace& place) {
  PlaceInRun run;
  run.analysis = CurrentAnalysis(server, place.document->uri);
  if (run.analysis != nullptr) run.module = ModuleAtLine(*run.analysis, place.position.line);
  return run;
}

// Tries the file of a COPY line first, which needs no analysis, then a macro in the operation
// field, then a symbol. Finding nothing is a null result, not an error; only a request that cannot
// be read is refused.
Reply Definition(Server& server, const Json& params) {
  Reply refusal;
  RequestedPlace place;
  if (!ReadRequestedPlace(server, params, place, refusal)) return refusal;
  Json copied = CopiedFile(place);
  if (!copied.is_null()) return Result(copied);
  PlaceInRun run = AnalysedPlace(server, place);
  Span span = NameAt(place.line, place.column);
  if (run.module == nullptr || span.empty()) return Result(Json());
  std::string_view name = TextOf(place.line, span);
  if (FieldAt(place.line, span.start) == Field::kOperation) {
    const FactMacro* macro = FindMacro(*run.module, name);
    // An instruction or directive ends here: it has no place in a source to go to.
    if (macro == nullptr) return Result(Json());
    return Result(LocationJson(FileUri(*run.analysis, macro->place.file),
                               PlaceRange(*run.analysis, macro->place, name)));
  }
  int symbol = SymbolIndex(*run.module, name);
  if (symbol < 0) return Result(Json());
  // An imported name is defined where a module exports it; only when no open document does is
  // its REF the place to go.
  SymbolInRun start{run.analysis, run.module, symbol};
  Json locations = Json::array();
  for (const SymbolInRun& linked : LinkedSymbols(server, start, name)) {
    if (linked.module->symbols[static_cast<std::size_t>(linked.symbol)].kind != SymbolKind::Defined)
      continue;
    Json location = DefinitionLocation(linked, name);
    // Two open documents that copy the same file can both report one definition there, so equal
    // locations are sent once.
    if (!location.is_null() && std::find(locations.begin(), locations.end(), location) == locations.end())
      locations.push_back(std::move(location));
  }
  if (locations.empty()) return Result(DefinitionLocation(start, name));
  // A single definition goes out as a plain location, several as an array.
  return Result(locations.size() == 1 ? locations[0] : locations);
}

// Unlike Definition, this answers with an empty array when nothing is found. The symbol is
// resolved in the module at the cursor, and LinkedSymbols then widens the search to the modules
// that share the name.
Reply References(Server& server, const Json& params) {
  Reply refusal;
  RequestedPlace place;
  if (!ReadRequestedPlace(server, params, place, refusal)) return refusal;
  bool declarations = false;
  // The context is optional; without it definitions are left out.
  if (const Json* context = Member(params, "context")) ReadBool(*context, "includeDeclaration", declarations);
  PlaceInRun run = AnalysedPlace(server, place);
  Span span = NameAt(place.line, place.column);
  Json locations = Json::array();
  if (run.module == nullptr || span.empty()) return Result(locations);
  std::string_view name = TextOf(place.line, span);
  int symbol = SymbolIndex(*run.module, name);
  if (symbol < 0) return Result(locations);
  std::set<std::string> seen;
  for (const SymbolInRun& linked : LinkedSymbols(server, {run.analysis, run.module, symbol}, name))
    for (const FactReference& reference : linked.module->references) {
      if (reference.symbol != linked.symbol || (reference.definition && !declarations)) continue;
      Json location = LocationJson(FileUri(*linked.analysis, reference.place.file),
                                   PlaceRange(*linked.analysis, reference.place, name));
      // The serialised location is the key, so a reference in a file that several modules copy is
      // listed once.
      if (seen.insert(Serialise(location)).second) locations.push_back(std::move(location));
    }
  return Result(locations);
}

Reply DocumentSymbols(Server& server, const Json& params) {
  Reply refusal;
  const Document* document = RequestedDocument(server, params, refusal);
  if (document == nullptr) return refusal;
  const Analysis* analysis = CurrentAnalysis(server, document->uri);
  Json symbols = Json::array();
  for (const ModuleFacts& module : analysis->facts.modules) {
    // A module that starts in a copied file has no range in this document.
    if (module.start.file != 0) continue;
    std::string identifier = IdentifierText(module.identifier);
    // A module of no lines (an empty buffer) is still a place: its first line.
    int first = module.start.line - 1, last = std::max(first, module.end.line - 1);
    std::string_view lastLine = LineText(*document, last);
    Range whole{{first, 0}, {last, Utf16Column(lastLine, lastLine.size())}};
    if (!server.client.hierarchicalSymbols)
      symbols.push_back(SymbolInformation(identifier, kModuleSymbol,
                                          LocationJson(document->uri, whole), ""));
    Json children = Json::array();
    // Only definitions in the document itself are taken, because the ranges are all given against
    // its URI.
    for (const Defined& defined : DefinedIn(module, 0)) {
      Range range = PlaceRange(*analysis, defined.place, defined.name);
      if (server.client.hierarchicalSymbols) {
        children.push_back({{"name", defined.name}, {"kind", defined.kind}, {"detail", defined.detail},
                            {"range", RangeJson(range)}, {"selectionRange", RangeJson(range)}});
      } else {
        symbols.push_back(SymbolInformation(defined.name, defined.kind,
                                            LocationJson(document->uri, range), identifier));
      }
    }
    // The module is added after its children are complete, since they are copied into it. Its
    // selection range is empty and sits at the start, which keeps it inside the full range as the
    // protocol demands.
    if (server.client.hierarchicalSymbols)
      symbols.push_back({{"name", identifier}, {"kind", kModuleSymbol}, {"range", RangeJson(whole)},
                         {"selectionRange", RangeJson({whole.start, whole.start})},
                         {"children", children}});
  }
  return Result(symbols);
}

Reply WorkspaceSymbols(Server& server, const Json& params) {
  std::string query;
  // A missing query stays empty and matches every name; one of another type is refused.
  if (Member(params, "query") != nullptr && !ReadString(params, "query", query))
    return BadParams("query must be a string");
  // Only ASCII letters are raised, so "loop" becomes "LOOP" and finds LOOP1, the match being on
  // any part of the name.
  for (char& c : query) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  AnalyseAll(server);
  Json symbols = Json::array();
  std::set<std::string> seen;
  for (const auto& [uri, analysis] : server.analyses)
    for (const ModuleFacts& module : analysis.facts.modules)
      for (const Defined& defined : DefinedIn(module, -1)) {
        if (defined.name.find(query) == std::string::npos) continue;
        Json location = LocationJson(FileUri(analysis, defined.place.file),
                                     PlaceRange(analysis, defined.place, defined.name));
        Json information = SymbolInformation(defined.name, defined.kind, location,
                                             IdentifierText(module.identifier));
        // The container is part of the key: a label from a file copied into two modules is listed
        // once for each module name, but not twice for the same one.
        if (seen.insert(Serialise(information)).second) symbols.push_back(std::move(information));
      }
  return Result(symbols);
}

}  // namespace quarn::lsp
