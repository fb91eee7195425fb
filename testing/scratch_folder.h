// The folder a whole-program test runs in: made fresh, entered, and left and removed when the test
// is done, as the programs run in the user's current directory.
#pragma once

#include <string>
#include <string_view>

namespace quarn::testing {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Writes a file below the folder (making its directories); names are host paths, as typed.
  void Write(const std::string& name, std::string_view contents) const;
  // The bytes of a file below the folder; empty when there is none.
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // A device that fails every write as a full disk does, for a test's outputs: as root a node of
  // its own in the folder, so that a writer that replaced its output would replace only that node;
  // otherwise the machine's /dev/full, which such a writer could not replace. Empty if none can be
  // made.
  std::string FullDevice() const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace quarn::testing
