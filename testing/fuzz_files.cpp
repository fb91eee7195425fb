/*
 * Turns one fuzz input into files and a command line inside a scratch folder. LayOutCommandLine
 * enters and empties the folder, has LayOutFiles write the further files, then splits the main
 * text into SOURCE_DATE_EPOCH and arguments. Files are written by relative name, so
 * EnterEmptyFolder has to come first. The folder's path stays in one static string for the life of
 * the process, and the folder is removed at exit.
 */
#include "testing/fuzz_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace quarn::fuzzing {
namespace {

void RemoveContents(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  // Names are gathered first, so nothing is removed while readdir is still walking the folder, and
  // no directory stays open during the recursion.
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    std::string path = folder + "/" + name;
    struct stat status;
    // lstat does not follow links, so a symbolic link is itself unlinked and the folder it points
    // to is left alone.
    if (lstat(path.c_str(), &status) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      chmod(path.c_str(), 0700);  // an input may have left a folder without rights
      RemoveContents(path);
      rmdir(path.c_str());
    } else {
      unlink(path.c_str());
    }
  }
}

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-' || c == '/';
}

// A name that stays below the folder: no leading "/", no ".." component.
bool IsSafeName(std::string_view name) {
  if (name.empty() || name.size() > 40 || name.front() == '/' || name.back() == '/') return false;
  for (char c : name)
    if (!IsNameCharacter(c)) return false;
  // Each part between slashes is checked: "a/../b" fails on its second part and "a//b" on an empty
  // one, while "a..b" passes.
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    std::string_view part = name.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

// Every input makes and removes a handful of files. On a disk file system that is journal traffic,
// and a file replaced by truncation or rename is flushed to disk on close; in memory it is neither,
// so the folder goes on the memory file system when there is one.
std::string ScratchParent() {
  struct stat status;
  if (stat("/dev/shm", &status) == 0 && S_ISDIR(status.st_mode) && access("/dev/shm", W_OK | X_OK) == 0)
    return "/dev/shm";
  const char* temporary = std::getenv("TMPDIR");
  return temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
}

// The folder of this process; a memory file system must not keep it after the fuzzer ends.
std::string& ScratchFolder() {
  static std::string folder;
  return folder;
}

void RemoveScratchFolder() {
  const std::string& folder = ScratchFolder();
  if (folder.empty()) return;
  RemoveContents(folder);
  rmdir(folder.c_str());
}

}  // namespace

void EnterEmptyFolder(const char* target) {
  std::string& folder = ScratchFolder();
  if (folder.empty()) {
    std::string pattern = ScratchParent() + "/" + target + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder = pattern;
    // The static string was constructed before this registration, so at exit the handler runs
    // while the string still exists.
    std::atexit(RemoveScratchFolder);
  }
  // Entered again on every call, so a change of directory during one input does not carry over to
  // the next.
  if (chdir(folder.c_str()) != 0) return;
  RemoveContents(folder);
}

void WriteFile(const std::string& name, std::string_view contents) {
  // For "a/b/c" this makes "a", then "a/b". The result is ignored because a folder may already be
  // there; if one could not be made, the fopen below fails and the file is skipped.
  for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
    mkdir(name.substr(0, slash).c_str(), 0700);
  if (std::FILE* file = std::fopen(name.c_str(), "wb")) {
    std::fwrite(contents.data(), 1, contents.size(), file);
    std::fclose(file);
  }
}

std::string LayOutFiles(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kMarker = "\n@@ ";
  std::size_t end = input.find(kMarker);
  // The newline that opens the marker still belongs to the text before it: "ab\n@@ f\nxy" gives
  // the main text "ab\n" and a file "f" holding "xy".
  std::string main(input.substr(0, end == std::string_view::npos ? input.size() : end + 1));
  while (end != std::string_view::npos) {
    std::size_t nameStart = end + kMarker.size();
    std::size_t nameEnd = input.find('\n', nameStart);
    if (nameEnd == std::string_view::npos) break;
    // The search starts at the newline ending the name, since that newline may also open the next
    // marker; the file is then empty.
    std::size_t next = input.find(kMarker, nameEnd);
    std::string_view name = input.substr(nameStart, nameEnd - nameStart);
    std::string_view contents =
        input.substr(nameEnd + 1, next == std::string_view::npos ? std::string_view::npos : next + 1 - (nameEnd + 1));
    // A refused name loses only its own contents; the files after it are still written.
    if (IsSafeName(name)) WriteFile(std::string(name), contents);
    end = next;
  }
  return main;
}

namespace {

bool StartsAName(char before) {
  return before == ' ' || before == '\t' || before == ',' || before == '\n' || before == '\r' ||
         before == '(' || before == '=' || before == '\'' || before == '"';
}

}  // namespace

void KeepNamesInside(std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool starts = i == 0 || StartsAName(text[i - 1]);
    // Edits are made in place and keep the length: "/etc" becomes "_etc", "a/b" stays, and "../x"
    // becomes "._/x".
    if (text[i] == '/' && starts && (i + 1 == text.size() || text[i + 1] != '*')) text[i] = '_';
    if (text[i] == '.' && i + 1 < text.size() && text[i + 1] == '.') text[i + 1] = '_';
  }
}

CommandLine LayOutCommandLine(const char* target, const char* program, const std::uint8_t* data,
                              std::size_t size) {
  EnterEmptyFolder(target);
  std::string text = LayOutFiles(data, size);
  std::string_view lines = text;
  std::size_t end = lines.find('\n');
  std::string_view first = lines.substr(0, end);
  if (first.starts_with('=')) {
    setenv("SOURCE_DATE_EPOCH", std::string(first.substr(1)).c_str(), 1);
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
  } else {
    unsetenv("SOURCE_DATE_EPOCH");
  }
  CommandLine line;
  line.arguments.emplace_back(program);
  // A newline ends an argument rather than separating two, so "A\n\nB\n" gives "A", an empty
  // argument and "B", with nothing after it.
  while (!lines.empty()) {
    end = lines.find('\n');
    std::string argument(lines.substr(0, end));
    KeepNamesInside(argument);
    line.arguments.push_back(argument);
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
  }
  // Pointers are taken only once every argument is in place, as a growing vector may move its
  // strings. A copy of the CommandLine would still point into the original.
  for (std::string& argument : line.arguments) line.argv.push_back(argument.data());
  line.argv.push_back(nullptr);
  return line;
}

}  // namespace quarn::fuzzing
