// The texts are the console's to the character; the order check keeps the rows and the enum one
// list, so that a message added to one cannot go missing from the other.
#include "simulator/messages.h"

#include <string>

#include "simulator/dialogue.h"

namespace quarn {
namespace {

// Message texts sit in a constant table indexed by the message's enum value, which a compile-time
// check makes possible. ShowMessage looks up the row, fills its placeholders from left to right
// and passes the finished line to Show.
struct MessageRow {
  SimulatorMessage message;
  std::string_view text;
};

using enum SimulatorMessage;

constexpr MessageRow kMessages[] = {
    {InvalidCommand, "* * * INVALID COMMAND * * *"},
    {InvalidInput, ">>> ERROR <<< INVALID INPUT"},
    {InvalidValue, ">>> ERROR<<< INVALID INPUT"},
    {ModeNotZeroOrOne, ">>> ERROR <<< INPUTTED VALUE OTHER THAN 0 OR 1"},
    {TooManyBreakpoints, ">>> ERROR <<< NUMBER OF BREAKPOINTS EXCEEDED 20"},
    {TooManyPatternCharacters, ">>> ERROR<<< INPUTTED TOO MANY CHARACTERS"},
    {ConditionAbove8, ">>> ERROR <<< ENTERED CONDITION # GREATER THAN 8"},
    {ErrorBreakpoint, ">>> ERROR BREAKPOINT <<< "},
    {CannotOpenFile, "* * *   ERROR OPENING SELECTED FILE   * * *"},
    {CommandFileAlreadyRunning, "* * *   COMMAND FILE IS ALREADY BEING EXECUTED   * * *"},
    {CommandFileComplete, "* * * * EXECUTION OF JOURNAL FILE COMPLETE * * * *"},
    {FileNotCreated, "* * * {} NOT CREATED: {} * * *"},
    {FileNotWritten, "* * * {} NOT WRITTEN: {} * * *"},
    {FileNameTooLong, "* * * FILE NAME TOO LONG (AT MOST {} CHARACTERS) * * *"},
    {WrongInitialTag, ">>> ERROR <<< INITIAL TAG WAS {} (NEEDS TO BE 0 OR K)"},
    {LoadingProgram, "* * * * LOADING PROGRAM \"{}\" * * * *"},
    {PastProgramMemory, "* * * PROGRAM RUNS PAST THE END OF PROGRAM MEMORY * * *"},
    {LoadFileUnreadable, "* * * ERROR IN READING LOAD FILE * * *"},
    {StartingAddressChanged, "* * * STARTING ADDRESS CHANGED * * *"},
    {NoPortData, "* * * NO DATA IN \"IN PORT\" FILE # {} * * *"},
    {OutputValue, "* * * OUTPUT VALUE (IN HEX) IS {}"},
    {DebugInfoNotRead, "* * * DEBUG INFORMATION NOT READ: {} * * *"},
    {DebugInfoOlder, "* * * DEBUG INFORMATION {} IS OLDER THAN THE LOAD FILE * * *"},
    {DebugInfoDiffers, "* * * DEBUG INFORMATION {} DIFFERS FROM MEMORY AT {} * * *"},
    {NoSourceLine, "* * * NO SOURCE LINE FOR {} * * *"},
    {UnknownName, "* * * UNKNOWN NAME {} * * *"},
};

// Rows must carry the values 0, 1, 2 and so on. With the row for value 4 left out, the next row's
// 5 meets index 4 and the check fails.
constexpr bool InEnumOrder() {
  int index = 0;
  for (const MessageRow& row : kMessages)
    if (static_cast<int>(row.message) != index++) return false;
  // Catches rows missing at the end, which the loop cannot see: 26 rows are needed, as UnknownName
  // is 25. UnknownName must therefore stay the last enumerator.
  return index == static_cast<int>(UnknownName) + 1;
}
static_assert(InEnumOrder(), "one row per message, in the order of SimulatorMessage");

constexpr std::string_view kDetail = "{}";

}  // namespace

void ShowMessage(Emulator& emu, SimulatorMessage message, std::initializer_list<std::string_view> details) {
  std::string_view text = kMessages[static_cast<int>(message)].text;
  std::string line;
  const std::string_view* detail = details.begin();
  // Only the text still to come is searched, so a detail that itself contains "{}" is shown as it
  // is.
  for (std::size_t at; (at = text.find(kDetail)) != std::string_view::npos;) {
    line += text.substr(0, at);
    // With too few details a placeholder becomes nothing; surplus details are ignored.
    if (detail != details.end()) line += *detail++;
    text.remove_prefix(at + kDetail.size());
  }
  // What follows the last placeholder, or the whole text if it has none.
  line += text;
  Show(emu, line);
}

}  // namespace quarn
