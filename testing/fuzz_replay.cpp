// Replays a fuzz target over files: each argument is a file or a folder of files. Lets the compilers
// without libFuzzer run every fuzz target over its corpus as an ordinary test.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Replay(const std::string& path, int& count) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return;
  if (S_ISDIR(status.st_mode)) {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> entries;
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') entries.push_back(path + "/" + entry->d_name);
    closedir(dir);
    for (const std::string& entry : entries) Replay(entry, count);
    return;
  }
  std::string contents;
  quarn::IoError error;
  if (!quarn::ReadWholeFile(path, contents, error)) return;
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size());
  ++count;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  for (int i = 1; i < argc; ++i) Replay(argv[i], count);
  std::printf("replayed %d inputs\n", count);
  return count > 0 ? 0 : 1;
}
