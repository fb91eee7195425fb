// The command line of quarndis: a file name (a load file unless it says otherwise), read whole,
// each of its modules listed in turn, so that a file of several modules gives a source of several.
#include "disassembler/run.h"

#include <optional>
#include <utility>

#include "debug_info/debug_info.h"
#include "debug_info/lookup.h"
#include "disassembler/disassemble.h"
#include "platform/files.h"

namespace quarn {

namespace {

constexpr std::string_view kProgram = "quarndis";

// The extension of the last path component, upper case; empty when there is none.
std::string ExtensionOf(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  std::string extension(dot == std::string_view::npos ? std::string_view() : last.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return extension;
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

int Usage(std::FILE* errors, std::string_view why) {
  std::fprintf(errors, "%s: %.*s\nusage: quarndis [--debug-info PROG.QDB] FILE\n", kProgram.data(),
               static_cast<int>(why.size()), why.data());
  return 2;
}

constexpr std::string_view kDebugInfoOption = "--debug-info";

// "--debug-info NAME" or "--debug-info=NAME", before or after the file: taken out of the
// arguments. False when it names no file.
bool TakeDebugInfoName(std::vector<std::string>& arguments, std::optional<std::string>& name) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == kDebugInfoOption) {
      if (i + 1 >= arguments.size()) return false;
      name = arguments[i + 1];
      arguments.erase(arguments.begin() + static_cast<long>(i), arguments.begin() + static_cast<long>(i) + 2);
      return !name->empty();
    }
    if (argument.rfind(std::string(kDebugInfoOption) + "=", 0) == 0) {
      name = argument.substr(kDebugInfoOption.size() + 1);
      arguments.erase(arguments.begin() + static_cast<long>(i));
      return !name->empty();
    }
  }
  return true;
}

// The program labels of the debug information name the words of every module, before the file's
// own symbols; a name two modules use stays with the first.
void AddDebugLabels(const debug_info::Lookup& lookup, ObjectModule& module) {
  std::vector<ModuleSymbol> labels;
  for (const debug_info::LabelPlace& label : lookup.labels) labels.push_back({label.symbol->name, label.address, true, false});
  module.symbols.insert(module.symbols.begin(), labels.begin(), labels.end());
}

// The source line that made each word, shown above its first word as a comment line, objdump -S
// style: file, line number and text.
SourceAnnotation SourceLines(const debug_info::Lookup& lookup) {
  return [&lookup, last = std::pair<const debug_info::Module*, std::pair<int, int>>{}](uint16_t address) mutable {
    const debug_info::WordPlace* place = debug_info::WordAt(lookup, address);
    if (place == nullptr) return std::string();
    const std::pair<const debug_info::Module*, std::pair<int, int>> here{place->module,
                                                                         {place->word->file, place->word->line}};
    if (here == last) return std::string();
    last = here;
    const std::string& file = place->module->files[static_cast<std::size_t>(place->word->file - 1)].name;
    return "* " + file + ":" + std::to_string(place->word->line) + ": " +
           std::string(debug_info::SourceText(*place->module, place->word->file, place->word->line)) + "\n";
  };
}

// How many loaded words the debug information gives another value: stale information still names
// things, but its lines may be wrong.
int DifferingWords(const ObjectFile& file, const debug_info::Lookup& lookup) {
  int differing = 0;
  for (const ObjectModule& module : file.modules)
    for (const LoadedWord& word : module.words) {
      const debug_info::WordPlace* place = debug_info::WordAt(lookup, word.address);
      differing += place != nullptr && place->word->value != word.word;
    }
  return differing;
}

}  // namespace

int RunDisassembler(std::vector<std::string> arguments, std::FILE* out, std::FILE* errors) {
  std::optional<std::string> debugInfoName;
  if (!TakeDebugInfoName(arguments, debugInfoName)) return Usage(errors, "--debug-info names no file");
  if (arguments.size() != 1) return Usage(errors, arguments.empty() ? "no file named" : "one file at a time");
  std::string name = arguments[0];
  if (name.empty() || name.rfind("--", 0) == 0) return Usage(errors, "unknown option " + name);
  std::string extension = ExtensionOf(name);
  if (extension.empty() && !FileExists(name)) {
    name += ".LOD";
    extension = "LOD";
  }
  const std::string shown = UpperCase(name);
  std::string text;
  IoError error;
  if (!ReadWholeFile(name, text, error)) {
    error.file = shown;
    std::fprintf(errors, "%s: %s\n", kProgram.data(), IoErrorText(error).c_str());
    return 1;
  }
  ObjectFile file;
  std::string problem;
  const FileKind nameKind = extension == "LOD" ? FileKind::LoadFile : FileKind::ObjectModule;
  if (!ReadObjectFile(text, nameKind, file, problem)) {
    std::fprintf(errors, "%s: %s: %s\n", kProgram.data(), shown.c_str(), problem.c_str());
    return 1;
  }
  debug_info::DebugInfo info;
  debug_info::Lookup lookup;
  if (debugInfoName) {
    if (!debug_info::ReadDebugInfoFile(*debugInfoName, info, problem)) {
      std::fprintf(errors, "%s: %s\n", kProgram.data(), problem.c_str());
      return 1;
    }
    lookup = debug_info::BuildLookup(info);
    if (const int differing = DifferingWords(file, lookup))
      std::fprintf(errors, "%s: warning: %s does not match %s in %d word(s); its source lines may be wrong\n",
                   kProgram.data(), UpperCase(*debugInfoName).c_str(), shown.c_str(), differing);
  }
  for (ObjectModule& module : file.modules) {
    if (debugInfoName) AddDebugLabels(lookup, module);
    const std::string listing =
        DisassembleModule(module, file.kind, shown, debugInfoName ? SourceLines(lookup) : SourceAnnotation());
    std::fwrite(listing.data(), 1, listing.size(), out);
  }
  return 0;
}

}  // namespace quarn
