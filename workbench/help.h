// The help viewer of the main menu: the keyword grid with its cursor, and the reader that shows a
// keyword's topic from the help file in the data pane, scrolling under the fixed keyword line.
#pragma once

#include <string>
#include <string_view>

namespace quarn {

struct Desk;

// Where the help file is read from: the current directory's, or else the kit's own, beside the
// workbench in a build tree or in the data folder of its installation.
std::string HelpFilePath(const Desk& desk);

// The browser, until Esc.
void HelpViewer(Desk& desk);

// The topic of one keyword, until the keys after its last line.
void ShowTopic(Desk& desk, std::string_view keyword);

}  // namespace quarn
