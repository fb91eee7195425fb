/*
 * Gives a test its own directory under /tmp and makes it the process's current one, remembering
 * the earlier one for the destructor. Write, Read and Exists start from the folder's absolute
 * path, so relative names still resolve there after a change of directory.
 */
#include "testing/scratch_folder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quarn::testing {

ScratchFolder::ScratchFolder() {
  char pattern[] = "/tmp/quarn-test-XXXXXX";
  path_ = mkdtemp(pattern);
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  // The error_code overloads keep a failed return or removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::Write(const std::string& name, std::string_view contents) const {
  std::filesystem::path file = std::filesystem::path(path_) / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << contents;
}

std::string ScratchFolder::Read(const std::string& name) const {
  std::ifstream in(std::filesystem::path(path_) / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ScratchFolder::Exists(const std::string& name) const {
  return std::filesystem::exists(std::filesystem::path(path_) / name);
}

std::string ScratchFolder::FullDevice() const {
  if (geteuid() != 0) return "/dev/full";
  std::string node = path_ + "/full";
  // A node made by an earlier call is reused, as mknod fails on a name that exists.
  if (!std::filesystem::exists(node) && mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) return "";
  return node;
}

}  // namespace quarn::testing
