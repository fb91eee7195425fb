// The command line of quarndis: a file name (a load file unless it says otherwise), read whole,
// each of its modules listed in turn, so that a file of several modules gives a source of several.
#include "disassembler/run.h"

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
  std::fprintf(errors, "%s: %.*s\nusage: quarndis FILE\n", kProgram.data(), static_cast<int>(why.size()), why.data());
  return 2;
}

}  // namespace

int RunDisassembler(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* errors) {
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
  for (const ObjectModule& module : file.modules) {
    const std::string listing = DisassembleModule(module, file.kind, shown);
    std::fwrite(listing.data(), 1, listing.size(), out);
  }
  return 0;
}

}  // namespace quarn
