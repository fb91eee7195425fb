// The graphics screen shown in a desktop window, scaled up for today's screens, and the keys typed
// into it, which arrive as the same codes as the text screen's: an extended key as 0 and then its
// scan code, Enter 13, Esc 27, typed characters as themselves. Closing the window counts as Esc.
#pragma once

#include <deque>
#include <string_view>

#include "pc/graphics.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace quarn {

enum class GraphicsResult {
  kOk,
  kNoDisplay,  // no display could be reached (none attached, or no permission)
  kNoWindow,   // the display refused the window or its drawing surface
};

// The error text of each result, for the status pane.
std::string_view GraphicsErrorText(GraphicsResult result);

struct GraphicsWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::deque<int> pending;  // codes read from the window and not yet taken: the scan code of a key
  bool open = false;
};

GraphicsResult OpenGraphicsWindow(GraphicsWindow& window);
void CloseGraphicsWindow(GraphicsWindow& window);

// Puts the frame on the window.
void ShowFrame(GraphicsWindow& window, const FrameBuffer& fb);

// Shows the frame and waits for the next key code.
int ReadGraphicsKey(GraphicsWindow& window, const FrameBuffer& fb);
// The next key code if one comes within `milliseconds` (-1 waits for ever), else kNoGraphicsKey;
// the frame is shown again when the window was uncovered meanwhile.
inline constexpr int kNoGraphicsKey = -1;
int PollGraphicsKey(GraphicsWindow& window, const FrameBuffer& fb, int milliseconds);

}  // namespace quarn
