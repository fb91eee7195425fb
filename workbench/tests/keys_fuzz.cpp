// The whole workbench on a stream of keys: the home screen, every menu and prompt, the generator,
// the help viewer, memory load, save and plot, the board run and the debugger with its files. The
// input's further files ("@@ NAME") are what the workbench finds in its folder: a help file, the
// monitor image, register and memory images, sources. Every run must end when the keys run out,
// with the screen inside its buffer, whatever was typed.
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "pc/keys.h"
#include "pc/terminal.h"
#include "testing/fuzz_files.h"
#include "workbench/desk.h"
#include "workbench/workbench.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The plot's window opens on no display; its keys come from the stream, as the terminal's do.
  static const bool offscreen = setenv("SDL_VIDEODRIVER", "dummy", 1) == 0;
  (void)offscreen;
  quarn::fuzzing::EnterEmptyFolder("quarndsk-keys-fuzz");
  std::string keys = quarn::fuzzing::LayOutFiles(data, size);
  // Names typed stay inside the folder; the programs the menus start are looked for there only,
  // where no file can be run, so that no key starts an editor, a tool or a program of the host.
  quarn::fuzzing::KeepNamesInside(keys);
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) return 0;
  setenv("PATH", folder, 1);
  auto desk = std::make_unique<quarn::Desk>();
  quarn::PrepareDesk(*desk);
  desk->tools.programDirectory = folder;
  desk->tools.pathList = folder;
  desk->tools.visual.clear();
  desk->tools.editor.clear();
  quarn::QueueKeys(desk->keys, keys);
  // After the stream the keys come from a terminal that has gone, as at a hang-up: a board program
  // that never interrupts, which a user would stop with a key, ends then too.
  quarn::Terminal gone;
  desk->keys.terminal = &gone;
  quarn::RunWorkbench(*desk);
  return 0;
}
