// Runs whole assemblies in a scratch folder of their own and takes the outputs apart for the tests:
// object records into items (with their checksums checked by a sum of our own), listings into
// diagnostics.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quarn::testing {

struct Assembly {
  int status = 0;
  std::string console;
  std::string listing;
  std::string object;
  std::vector<std::string> leftovers;  // files in the folder besides the inputs and outputs
  std::string source;                  // T.ASM as it stands after the run
  std::vector<std::string> files;      // each further file as it stands after the run
};

// Assembles `source` as T.ASM into T.LST and T.MPO; `files` are further files put beside it.
// `tail` replaces the command tail, `input` is what the keyboard gives.
Assembly Assemble(const std::string& source,
             const std::vector<std::pair<std::string, std::string>>& files = {},
             const std::string& tail = "T,T,T", const std::string& input = "");

// The items of every record in file order, the end-of-module line as ":" and its identifier.
std::vector<std::string> ObjectItems(const std::string& object);

// The items between the module's first load address and its end, without the checksum items:
// what a statement put into the object.
std::vector<std::string> CodeItems(const std::string& object);

// The message texts of the listing's diagnostic lines, trailing blanks removed.
std::vector<std::string> Diagnostics(const std::string& listing);

// Empty when every record's checksum and identification columns are sound; else the first fault.
std::string CheckRecords(const std::string& object);

// The object with each checksum field replaced by "XXXX", so that hand-written expectations need
// not carry sums; the sums are checked by CheckRecords.
std::string MaskChecksums(const std::string& object);

std::string ReadFixture(const std::string& name);

}  // namespace quarn::testing
