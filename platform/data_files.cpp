#include "platform/data_files.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quarn {
namespace {

// The folder that holds the running program, with its trailing "/"; empty when unknown.
std::string ProgramFolder() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string program(path, static_cast<std::size_t>(length));
  std::size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

bool IsFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::string KitDataFile(std::string_view name) { return KitDataFile(name, ProgramFolder()); }

std::string KitDataFile(std::string_view name, std::string_view programFolder) {
  if (programFolder.empty()) return std::string(name);
  std::string folder(programFolder);
  if (folder.back() != '/') folder += '/';
  for (const std::string& candidate : {folder + std::string(name), folder + "../share/quarn/" + std::string(name)})
    if (IsFile(candidate)) return candidate;
  return std::string(name);
}

}  // namespace quarn
