/*
 * Builds the candidate paths by text alone, then asks the file system which is the first regular
 * file.
 */
#include "platform/data_files.h"

#include <sys/stat.h>

namespace quarn {
namespace {

bool IsFile(const std::string& path) {
  // stat follows links, so a link to a regular file counts.
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::string KitDataFile(std::string_view name, std::string_view programFolder) {
  // Must come first, since back() is undefined on an empty string.
  if (programFolder.empty()) return std::string(name);
  std::string folder(programFolder);
  if (folder.back() != '/') folder += '/';
  const std::string beside = folder + std::string(name);
  const std::string installed = folder + "../share/quarn/" + std::string(name);
  for (const std::string& candidate : {beside, installed})
    if (IsFile(candidate)) return candidate;
  return std::string(name);
}

}  // namespace quarn
