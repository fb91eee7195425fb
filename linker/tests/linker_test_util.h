// Fixtures for the linker's tests: a scratch folder to link in, object records built from their
// items, and a pass-1 run whose map comes back as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "linker/link.h"
#include "testing/scratch_folder.h"

namespace quarn::testing {

// Tests whose outputs carry the date run at the start of the epoch.
class EpochTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SOURCE_DATE_EPOCH", "315532800", 1); }  // 1980-01-01
  void TearDown() override { unsetenv("SOURCE_DATE_EPOCH"); }
};

// One record: the items, the checksum item and "F", blanks to column 72, the identifier and number.
std::string Record(std::string_view items, std::string_view identifier, int sequence);

// A module's records from its item strings, each string one record, then its end record.
std::string Module(std::string_view identifier, const std::vector<std::string>& records,
                   std::string_view date = "12-20-26", std::string_view time = "10:20:30");

// Runs pass 1 on a control text in the current folder; returns the map.
std::string RunControl(Linker& ln, std::string_view control);

// Both passes on a control text in the current folder: the map, the load file and the outcome.
struct LinkOutput {
  std::string map, load;
  int status = 0;
};
LinkOutput RunLink(Linker& ln, std::string_view control);

// The end record of a load-file module linked at the start of the epoch.
std::string LoadEndRecord(std::string_view name, int sequence);

// The map after its header line: what the tests compare, free of the date.
std::string WithoutFirstHeader(const std::string& map);

}  // namespace quarn::testing
