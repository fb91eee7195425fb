// Memory "Graph  " as the workbench runs it: the prompt, the window under SDL's dummy video driver
// with keys pushed as SDL events, and the way back to the text screen; and the same without a display.
#include "workbench/graph.h"

#include <SDL.h>

#include <cstdlib>

#include "desk_fixture.h"
#include "workbench/board_interface.h"

namespace quarn {
namespace {

using testing::DeskTest;

void PushKey(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  SDL_PushEvent(&event);
}

TEST_F(DeskTest, GraphPlotsTheBoardInTheWindowAndComesBackToTheFrame) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
  for (int a = 0x300; a <= 0x500; ++a) PokeBoard(desk, a, 0x4000);
  PushKey(SDLK_UP);
  PushKey(SDLK_ESCAPE);
  Keys("300\r");
  GraphMemory(desk);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
  ASSERT_NE(desk.plotFrame, nullptr);
  const FrameBuffer& fb = *desk.plotFrame;
  EXPECT_EQ(GetPixel(fb, 300, 100), 10);  // the curve of 0x4000 from 0x300 on
  EXPECT_EQ(GetPixel(fb, 300, 199), 0);   // the cursor was taken off again by Esc
  EXPECT_FALSE(desk.graphics.open);
  EXPECT_EQ(desk.memoryAddress, 0);
  EXPECT_EQ(Row(1, 1, 1), "\xC9");  // the frame is back
  EXPECT_EQ(Row(2, 32, 35), "0000");
}

TEST_F(DeskTest, KeysTypedInTheTerminalDriveThePlotAsTheWindowsDo) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
  for (int a = 0x300; a <= 0x500; ++a) PokeBoard(desk, a, 0x4000);
  Keys("300\r");  // the prompt's
  Keys("\r\x1b");  // the plot's: the next page, then leave
  GraphMemory(desk);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
  // Before the window came the status pane was cleared and the cursor hidden.
  EXPECT_EQ(ShownRow(-1, 20, 2, 28), std::string(27, ' '));
  EXPECT_FALSE(shown.back().cursorShown);
  // The page from 0x500: 0x4000 at its first sample only, zeros under x = 300.
  const FrameBuffer& fb = *desk.plotFrame;
  EXPECT_EQ(GetPixel(fb, 300, 200), 10);
  EXPECT_EQ(GetPixel(fb, 300, 100), 0);
  EXPECT_TRUE(desk.keys.waiting.empty());
  EXPECT_FALSE(desk.graphics.open);
}

// A script of keys that ran out inside the plot left it looking for a key for ever: a look at the
// empty script never said the input had ended. (Found by the whole-workbench fuzz target.)
TEST_F(DeskTest, ThePlotEndsWhenTheKeysRunOut) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
  Keys("300\r");  // the prompt's; the plot gets no key at all
  GraphMemory(desk);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
  unsetenv("SDL_VIDEODRIVER");
  EXPECT_TRUE(InputEnded(desk));
  EXPECT_FALSE(desk.graphics.open);
}

TEST_F(DeskTest, WithoutADisplayTheGraphLeavesTheWaitingKeyToTheMenu) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  Keys("\rx");
  GraphMemory(desk);
  EXPECT_TRUE(KeyWaiting(desk));
  EXPECT_EQ(ReadKey(desk), 'x');
  EXPECT_EQ(desk.memoryAddress, 0);
  EXPECT_EQ(Row(1, 1, 1), "\xC9");
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace quarn
