// The workbench's one run-wide record: the screen and keys, the PC with the board in its slot, and
// the state the menus share for the whole run. Each part of the workbench keeps its own state in a
// struct of its own inside this record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "pc/graphics.h"
#include "pc/graphics_window.h"
#include "pc/keys.h"
#include "pc/pc_bus.h"
#include "pc/text_screen.h"
#include "workbench/register_image.h"
#include "workbench/waveforms.h"

namespace quarn {

struct Terminal;

// The screen as the user saw it, kept for tests.
struct ShownScreen {
  TextScreen screen;
  bool cursorShown = false;
};

// What the Debug items work on between their screens: the image read from the board each time the
// screen opens and by SaveQRX, replaced by LoadQRX, changed by EditQRX and ZeroQRX, and written to
// the board by every item but SaveQRX (debugger.h).
struct DebuggerState {
  RegisterImage image{};
};

// Where the kit's programs are found, read once at the start (tools.h).
struct ToolsState {
  std::string programDirectory;  // where the kit's programs stand: beside quarndsk
  std::string pathList;          // PATH
  std::string visual, editor;    // $VISUAL and $EDITOR
  std::string userProgram;       // the program last typed for the User item
  std::string note;              // for the status pane when the menu returns (ShowToolNote)
};

// The GenSig menu's signal (generator.h).
struct GeneratorState {
  SignalParameters parameters;  // the last values typed; every generation asks for all again
  SignalBuffer signal{};
};

struct Desk {
  TextScreen screen;
  Keys keys;
  Terminal* terminal = nullptr;  // the real terminal; none when a test drives the workbench
  PcBus bus;
  Board board;
  InterruptHandler vector77AtStart;  // given back at the end

  std::string workFile;           // the current work file name, with its extension
  uint16_t memoryAddress = 0;     // the memory view's start and the memory actions' running address
  uint16_t viewShown = 0;         // the first word the memory view was last drawn from
  bool boardInterrupted = false;  // set by the board's interrupt; every run clears it
  uint16_t editedPage = 0;        // page start of the word Edit changed last
  std::string memoryFile;         // the file name typed for Load and Save

  // The plot's window and its last picture, which tests look at (workbench/graph.h).
  GraphicsWindow graphics;
  std::unique_ptr<FrameBuffer> plotFrame;
  DebuggerState debugger;
  ToolsState tools;
  GeneratorState generator;

  int beeps = 0;          // error beeps given, which tests count
  // Tests: the screen as it stood at each wait for a key and at each beep.
  std::vector<ShownScreen>* shownScreens = nullptr;
  bool quit = false;      // Quit was chosen or the input ended
  bool toMainMenu = false;  // F10 in a submenu: every menu between it and the main menu is left
};

// A fresh workbench on a fresh PC with the board plugged in, before start-up.
void PrepareDesk(Desk& desk);

// The cell buffer and the cursor on the terminal; the screen is otherwise shown only at a wait.
void ShowScreen(Desk& desk);
// Waits for the next key, showing the screen first. The end of input makes every loop end.
int ReadKey(Desk& desk);
// The same, where F1, F10 and a mouse click are keys too (the home screen and the menus).
int ReadCommandKey(Desk& desk, ScreenCell& click);
bool KeyWaiting(Desk& desk, int milliseconds = 0);
bool InputEnded(const Desk& desk);

// The error beep: the terminal's bell and a pause of half a second.
void Beep(Desk& desk);

}  // namespace quarn
