// The SDL2 side of the graphics screen: one window with a streaming texture that the frame's colour
// indices are expanded into, and the translation of SDL's key events into the workbench's codes.
#include "pc/graphics_window.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace quarn {

namespace {

struct KeyCode {
  SDL_Keycode key;
  int code;
  bool extended;  // arrives as 0, then the code
};

// Keys that produce no text of their own. Printable characters come as text input instead, so that
// the keyboard layout decides what "+" or "*" is.
constexpr std::array<KeyCode, 15> kKeyCodes = {{
    {SDLK_UP, 72, true},     {SDLK_DOWN, 80, true},     {SDLK_LEFT, 75, true},
    {SDLK_RIGHT, 77, true},  {SDLK_HOME, 71, true},     {SDLK_END, 79, true},
    {SDLK_PAGEUP, 73, true}, {SDLK_PAGEDOWN, 81, true}, {SDLK_INSERT, 82, true},
    {SDLK_DELETE, 83, true}, {SDLK_RETURN, 13, false},  {SDLK_KP_ENTER, 13, false},
    {SDLK_ESCAPE, 27, false}, {SDLK_BACKSPACE, 8, false}, {SDLK_TAB, 9, false},
}};

constexpr int kEscape = 27;

// The largest whole multiple of the frame that leaves a margin on the desktop, at least 1.
int WindowScale() {
  SDL_Rect bounds;
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return 1;
  const int across = bounds.w * 9 / 10 / kGraphicsWidth;
  const int down = bounds.h * 9 / 10 / kGraphicsHeight;
  return std::max(1, std::min(across, down));
}

// Queues the codes of one event, if it is a key.
void TakeEvent(GraphicsWindow& window, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      window.pending.push_back(kEscape);
      return;
    case SDL_KEYDOWN:
      for (const KeyCode& entry : kKeyCodes) {
        if (entry.key != event.key.keysym.sym) continue;
        if (entry.extended) window.pending.push_back(0);
        window.pending.push_back(entry.code);
        return;
      }
      return;
    case SDL_TEXTINPUT:
      // The workbench's codes are single bytes; the rest of UTF-8 is dropped.
      for (const char* c = event.text.text; *c != '\0'; ++c)
        if (static_cast<unsigned char>(*c) < 0x80) window.pending.push_back(static_cast<unsigned char>(*c));
      return;
    default:
      return;
  }
}

// The display libraries tell their troubles on standard error, which is the terminal that the text
// screen is drawn on; a stray line there would tear the screen. While they start, that goes to the
// null device, and the reason reaches the user as the graphics result instead.
struct QuietStandardError {
  int saved = -1;
};

QuietStandardError SilenceStandardError() {
  QuietStandardError quiet{dup(STDERR_FILENO)};
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDERR_FILENO);
    close(null);
  }
  return quiet;
}

void RestoreStandardError(QuietStandardError& quiet) {
  if (quiet.saved < 0) return;
  dup2(quiet.saved, STDERR_FILENO);
  close(quiet.saved);
  quiet.saved = -1;
}

GraphicsResult OpenQuietly(GraphicsWindow& window);

}  // namespace

std::string_view GraphicsErrorText(GraphicsResult result) {
  switch (result) {
    case GraphicsResult::kOk: return "No error";
    case GraphicsResult::kNoDisplay: return "No graphics display found";
    case GraphicsResult::kNoWindow: return "Graphics window not opened";
  }
  return "Graphics error";
}

GraphicsResult OpenGraphicsWindow(GraphicsWindow& window) {
  if (window.open) return GraphicsResult::kOk;
  QuietStandardError quiet = SilenceStandardError();
  const GraphicsResult result = OpenQuietly(window);
  RestoreStandardError(quiet);
  return result;
}

namespace {

// SDL falls back to drivers that draw into memory when it finds no display. A window there is
// seen by nobody and gets no keys, so such a driver counts as no display unless it was asked for
// by name (as the tests do).
bool NobodySees(const char* driver) {
  if (driver == nullptr) return true;
  const std::string_view name = driver;
  return (name == "offscreen" || name == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr;
}

GraphicsResult OpenQuietly(GraphicsWindow& window) {
  // Ctrl-C and SIGTERM stay with the text screen, which gives the terminal back before it ends.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return GraphicsResult::kNoDisplay;
  if (NobodySees(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return GraphicsResult::kNoDisplay;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // keep the pixels square and sharp
  const int scale = WindowScale();
  window.window = SDL_CreateWindow("quarndsk", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kGraphicsWidth * scale, kGraphicsHeight * scale, SDL_WINDOW_RESIZABLE);
  if (window.window != nullptr) window.renderer = SDL_CreateRenderer(window.window, -1, 0);
  if (window.renderer != nullptr) {
    SDL_RenderSetLogicalSize(window.renderer, kGraphicsWidth, kGraphicsHeight);
    window.texture = SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, kGraphicsWidth, kGraphicsHeight);
  }
  if (window.texture == nullptr) {
    window.open = true;  // so that the close below frees what was made
    CloseGraphicsWindow(window);
    return GraphicsResult::kNoWindow;
  }
  SDL_StartTextInput();
  window.pending.clear();
  window.open = true;
  return GraphicsResult::kOk;
}

}  // namespace

void CloseGraphicsWindow(GraphicsWindow& window) {
  if (!window.open) return;
  SDL_StopTextInput();
  if (window.texture != nullptr) SDL_DestroyTexture(window.texture);
  if (window.renderer != nullptr) SDL_DestroyRenderer(window.renderer);
  if (window.window != nullptr) SDL_DestroyWindow(window.window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  window = GraphicsWindow{};
}

void ShowFrame(GraphicsWindow& window, const FrameBuffer& fb) {
  if (!window.open) return;
  void* surface = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(window.texture, nullptr, &surface, &pitch) != 0) return;
  std::array<uint32_t, kGraphicsColours> argb;
  for (int i = 0; i < kGraphicsColours; ++i)
    argb[i] = 0xFF000000u | (kPalette[i].red << 16) | (kPalette[i].green << 8) | kPalette[i].blue;
  for (int y = 0; y < kGraphicsHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface) + y * pitch);
    for (int x = 0; x < kGraphicsWidth; ++x) row[x] = argb[fb.pixels[y * kGraphicsWidth + x]];
  }
  SDL_UnlockTexture(window.texture);
  SDL_RenderClear(window.renderer);
  SDL_RenderCopy(window.renderer, window.texture, nullptr, nullptr);
  SDL_RenderPresent(window.renderer);
}

int PollGraphicsKey(GraphicsWindow& window, const FrameBuffer& fb, int milliseconds) {
  if (!window.open) return kEscape;
  if (window.pending.empty()) {
    SDL_Event event;
    // A wait for ever that ends without an event: the event system is gone, so leave.
    if (SDL_WaitEventTimeout(&event, milliseconds) == 0) return milliseconds < 0 ? kEscape : kNoGraphicsKey;
    if (event.type == SDL_WINDOWEVENT) ShowFrame(window, fb);  // uncovered or resized
    TakeEvent(window, event);
    if (window.pending.empty()) return kNoGraphicsKey;
  }
  const int code = window.pending.front();
  window.pending.pop_front();
  return code;
}

int ReadGraphicsKey(GraphicsWindow& window, const FrameBuffer& fb) {
  if (!window.open) return kEscape;
  if (window.pending.empty()) ShowFrame(window, fb);
  for (;;) {
    const int code = PollGraphicsKey(window, fb, -1);
    if (code != kNoGraphicsKey) return code;
  }
}

}  // namespace quarn
