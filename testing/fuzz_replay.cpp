// Replays a fuzz target over files: each argument is a file or a folder of files. Lets the compilers
// without libFuzzer run every fuzz target over its corpus as an ordinary test. Every file found is
// replayed, or the run fails: a target that changes the current folder (most enter a scratch
// folder of their own) must not make the files named relative to where the replay started
// vanish unread.
#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Every file below `path`, by absolute name; false when a name cannot be read as file or folder.
bool Collect(const std::string& path, std::vector<std::string>& files) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
    return false;
  }
  if (!S_ISDIR(status.st_mode)) {
    files.push_back(path);
    return true;
  }
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) {
    std::fprintf(stderr, "%s: cannot be listed\n", path.c_str());
    return false;
  }
  std::vector<std::string> entries;
  while (dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') entries.push_back(path + "/" + entry->d_name);
  closedir(dir);
  bool all = true;
  for (const std::string& entry : entries) all = Collect(entry, files) && all;
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  bool all = true;
  for (int i = 1; i < argc; ++i) {
    char absolute[PATH_MAX];
    if (realpath(argv[i], absolute) == nullptr) {
      std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
      all = false;
      continue;
    }
    all = Collect(absolute, files) && all;
  }
  int count = 0;
  for (const std::string& file : files) {
    std::string contents;
    quarn::IoError error;
    if (!quarn::ReadWholeFile(file, contents, error)) {
      std::fprintf(stderr, "%s\n", quarn::IoErrorText(error).c_str());
      all = false;
      continue;
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size());
    ++count;
  }
  std::printf("replayed %d of %zu inputs\n", count, files.size());
  return all && count > 0 ? 0 : 1;
}
