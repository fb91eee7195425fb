// What the fuzz targets share: a folder of their own, emptied before every input so that no input
// sees the files of the ones before it, and a way for one input to hold several files. An input is
// its main file, then any number of further files, each introduced by a line "@@ NAME" (NAME of
// letters, digits, ".", "_", "-" and "/", at most 40 characters, never leaving the folder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn::fuzzing {

// Enters the target's scratch folder (made on the first call) and empties it.
void EnterEmptyFolder(const char* target);

// Writes one file of the input into the current folder, making the folders its name holds.
void WriteFile(const std::string& name, std::string_view contents);

// Writes the further files of the input into the current folder and returns the main file's bytes.
std::string LayOutFiles(const std::uint8_t* data, std::size_t size);

}  // namespace quarn::fuzzing
