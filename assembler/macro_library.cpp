// Macro libraries: MLIB declares a file-name prefix under which each macro lives in a member file
// of its own. The prefix is checked and kept here; members are read once macros can be stored.
#include "assembler/assembler.h"

namespace quarn {
namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A prefix is at most 8 components of at most 8 characters, each starting with a letter and
// separated by "/"; a blank or tab ends it.
bool IsValidPrefix(std::string_view prefix) {
  std::size_t end = prefix.find_first_of(" \t");
  if (end != std::string_view::npos) prefix = prefix.substr(0, end);
  if (prefix.empty()) return false;
  int components = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = prefix.find('/', start);
    std::string_view component = prefix.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (component.empty() || !IsLetter(component[0]) || component.size() > 8) return false;
    if (++components > 8) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace

void DeclareLibrary(Assembler& as, std::string_view prefix) {
  if (!IsValidPrefix(prefix)) {
    RecordDiagnostic(as, kLibraryPrefixInvalid);
    return;
  }
  std::size_t end = prefix.find_first_of(" \t");
  as.module.libraries.insert(as.module.libraries.begin(), std::string(prefix.substr(0, end)));
}

bool LookUpLibraryMacro(Assembler&, const Name&) { return false; }

}  // namespace quarn
