// What the fuzz targets share: a folder of their own, emptied before every input so that no input
// sees the files of the ones before it, and a way for one input to hold several files. An input is
// its main file, then any number of further files, each introduced by a line "@@ NAME" (NAME of
// letters, digits, ".", "_", "-" and "/", at most 40 characters, never leaving the folder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::fuzzing {

// Enters the target's scratch folder (made on the first call) and empties it.
void EnterEmptyFolder(const char* target);

// Writes one file of the input into the current folder, making the folders its name holds.
void WriteFile(const std::string& name, std::string_view contents);

// Writes the further files of the input into the current folder and returns the main file's bytes.
std::string LayOutFiles(const std::uint8_t* data, std::size_t size);

// Keeps the names in a text that a program will open inside the folder: a "/" that would start an
// absolute name becomes "_" (except the "/*" that ends a linker's inline module, which names
// nothing that exists), and ".." no longer climbs. A "/" between folders stays.
void KeepNamesInside(std::string& text);

// A program's command line as an input: when its first line begins with "=", the rest of that line
// is SOURCE_DATE_EPOCH (else the variable is unset); every further line is one argument, its
// names kept inside the folder; lines "@@ NAME" begin further files, as above. The folder is
// entered and emptied first.
struct CommandLine {
  std::vector<std::string> arguments;  // the program's name first
  std::vector<char*> argv;             // into `arguments`, ended by a null
};
CommandLine LayOutCommandLine(const char* target, const char* program, const std::uint8_t* data,
                              std::size_t size);

}  // namespace quarn::fuzzing
