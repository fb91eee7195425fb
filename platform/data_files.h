// Where the kit's own data files are found (the workbench's help file and board monitor image):
// beside the running program, as in a build tree, or else in the share/quarn folder of the
// installation the program runs from, found from the program's own place, so that an installation
// moved to another prefix still finds them.
#pragma once

#include <string>
#include <string_view>

namespace quarn {

// The host path of the data file `name` for a program standing in `programFolder` (with or
// without its trailing "/"); when no candidate exists, `name` itself, so that opening it fails with
// the system's reason as any missing file does.
std::string KitDataFile(std::string_view name, std::string_view programFolder);

}  // namespace quarn
