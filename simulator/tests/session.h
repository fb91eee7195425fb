// Plays a whole quarnemu session from a script, as if typed, and gives back the console transcript
// and the state the session left. Piped input is echoed after its prompt, so a transcript reads like
// the screen. Load files and other fixtures go into a fresh folder per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testing/console_capture.h"
#include "testing/scratch_folder.h"
#include "simulator/commands.h"
#include "simulator/dialogue.h"
#include "simulator/emulator.h"

namespace quarn::testing {

struct Played {
  std::string transcript;
  std::unique_ptr<Emulator> emu;
  int status = -1;
};

inline Played Play(const std::string& script, KeyHook key = {}) {
  Played played;
  played.emu = std::make_unique<Emulator>();
  Emulator& emu = *played.emu;
  ConsoleCapture capture(script);
  capture.Attach(emu.console);
  emu.keyTest = key;
  played.status = RunSession(emu);
  played.transcript = capture.Output();
  return played;
}

// Lines of the screen, each ended.
inline std::string Screen(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) (text += line) += '\n';
  return text;
}

// The title and the mode question answered with `mode`, up to the line naming the mode.
inline std::string Opening(char mode = '0') {
  return Screen({"", "", "", "",
                 "                        SIMULATION OF THE QRXQUARN",
                 "                        VERSION #   1.6",
                 "", "", "",
                 "   0 - MICROPROCESSOR MODE (ADDR 0-1535, OFF CHIP)",
                 "   1 - MICROCOMPUTER  MODE (ADDR 0-1535, ON  CHIP)",
                 "",
                 std::string("ENTER VALUE TO SELECT MODE OF OPERATION ") + mode,
                 "",
                 mode == '1' ? "YOU ARE IN THE MICROCOMPUTER MODE (ADDR 0-1535,          ON CHIP)"
                             : "YOU ARE IN THE MICROPROCESSOR MODE (ADDR 0-1535,         OFF CHIP)"});
}

inline std::string Prompt(std::string_view typed) {
  return Screen({"", std::string("ENTER COMMAND (HELP=<CR>):  ") + std::string(typed)});
}

// Plays `commands` after choosing mode 0 and running `prepare` on the fresh machine (a program put
// into memory, a breakpoint set), ending with Q; gives back what the screen showed between the
// opening and the final Q.
inline Played PlayCommands(const std::string& commands,
                           const std::function<void(Machine&)>& prepare = {}, KeyHook key = {}) {
  Played played;
  played.emu = std::make_unique<Emulator>();
  Emulator& emu = *played.emu;
  ConsoleCapture capture("0\n");
  capture.Attach(emu.console);
  emu.keyTest = key;
  EXPECT_TRUE(StartSession(emu));
  FinishLine(emu);
  std::size_t opened = capture.Output().size();
  if (prepare) prepare(emu.machine);
  capture.Feed(commands + "Q\n");
  capture.Attach(emu.console);
  CommandLoop(emu);
  EndSession(emu);
  std::string transcript = capture.Output();
  EXPECT_EQ(transcript.substr(0, opened), Opening());
  std::string quit = Prompt("Q");
  EXPECT_TRUE(emu.quit) << "the script did not reach its final Q";
  if (transcript.size() >= opened + quit.size() &&
      transcript.compare(transcript.size() - quit.size(), quit.size(), quit) == 0)
    played.transcript = transcript.substr(opened, transcript.size() - opened - quit.size());
  else
    played.transcript = transcript.substr(opened);
  return played;
}

// Program words from `origin` on, put straight into program memory.
inline std::function<void(Machine&)> Program(int origin, std::initializer_list<int> words) {
  std::vector<int> copy(words);
  return [origin, copy](Machine& m) {
    int address = origin;
    for (int word : copy) m.program[static_cast<std::size_t>(address++)] = static_cast<int16_t>(word);
  };
}

// A test folder of its own, removed afterwards.
class FolderTest : public ::testing::Test {
 protected:
  void Make(const std::string& name, const std::string& bytes) { folder_.Write(name, bytes); }
  ScratchFolder folder_;
};

}  // namespace quarn::testing
