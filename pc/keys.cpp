// Terminal keys turned into the PC's codes, and the queue that scripts and scan codes wait in.
#include "pc/keys.h"

#include <ncursesw/curses.h>

#include "pc/code_page.h"
#include "pc/terminal.h"

namespace quarn {
namespace {

struct ExtendedKey {
  int terminalKey;
  int scanCode;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {KEY_UP, kKeyUp},     {KEY_DOWN, kKeyDown}, {KEY_LEFT, kKeyLeft}, {KEY_RIGHT, kKeyRight},
    {KEY_HOME, kKeyHome}, {KEY_END, kKeyEnd},   {KEY_PPAGE, kKeyPgUp}, {KEY_NPAGE, kKeyPgDn},
    {KEY_IC, kKeyIns},    {KEY_DC, kKeyDel},    {KEY_A1, kKeyHome},   {KEY_C1, kKeyEnd},
    {KEY_A3, kKeyPgUp},   {KEY_C3, kKeyPgDn},   {KEY_LL, kKeyEnd},
};

// Function keys that stand for a command of their own rather than a code.
struct CommandKey {
  int terminalKey;
  int command;
};

constexpr CommandKey kCommandKeys[] = {{KEY_F(1), kKeyHelp}, {KEY_F(10), kKeyMainMenu}};

bool IsCommand(int code) { return code == kKeyHelp || code == kKeyMainMenu || code == kKeyClick; }

// Queues the codes of one terminal key; keys the PC keyboard has no code for are dropped. The wheel
// is the Up and Down arrows.
void QueueTerminalKey(Keys& keys, const Terminal& terminal, int key) {
  if (key == kWheelUp || key == kWheelDown) {
    QueueExtended(keys, key == kWheelUp ? kKeyUp : kKeyDown);
    return;
  }
  if (key == kMouseClick) {
    QueueClick(keys, terminal.click);
    return;
  }
  if (key >= kFunctionKeyBase) {
    const int function = key - kFunctionKeyBase;
    if (function == KEY_ENTER) keys.waiting.push_back(kKeyEnter);
    if (function == KEY_BACKSPACE) keys.waiting.push_back(kKeyBackspace);
    for (const ExtendedKey& extended : kExtendedKeys)
      if (extended.terminalKey == function) QueueExtended(keys, extended.scanCode);
    for (const CommandKey& command : kCommandKeys)
      if (command.terminalKey == function) keys.waiting.push_back(command.command);
    return;
  }
  if (key == '\n' || key == '\r') {
    keys.waiting.push_back(kKeyEnter);
    return;
  }
  if (key == 0x7F) {
    keys.waiting.push_back(kKeyBackspace);
    return;
  }
  if (key < 0x20) {
    keys.waiting.push_back(key);
    return;
  }
  const int character = CodePageByteOf(static_cast<char32_t>(key));
  if (character >= 0) keys.waiting.push_back(character);
}

// Fills the queue from the terminal; false when nothing came within the time.
bool FetchFromTerminal(Keys& keys, int milliseconds) {
  if (keys.terminal == nullptr) {
    keys.ended = true;
    return false;
  }
  const int key = NextTerminalKey(*keys.terminal, milliseconds);
  if (key == kEndOfInput) {
    keys.ended = true;
    return false;
  }
  if (key != kNoKey) QueueTerminalKey(keys, *keys.terminal, key);
  return !keys.waiting.empty();
}

}  // namespace

void QueueKeys(Keys& keys, std::string_view text) {
  for (char character : text) keys.waiting.push_back(static_cast<unsigned char>(character));
}

void QueuePause(Keys& keys, int looks) {
  for (int look = 0; look < looks; ++look) keys.waiting.push_back(kScriptPause);
}

void QueueExtended(Keys& keys, int scanCode) {
  keys.waiting.push_back(0);
  keys.waiting.push_back(scanCode);
}

void QueueClick(Keys& keys, ScreenCell cell) {
  keys.waiting.push_back(kKeyClick);
  keys.clicks.push_back(cell);
}

namespace {

// Takes the code at the front, with the place of a click.
int TakeFront(Keys& keys, ScreenCell& click) {
  const int code = keys.waiting.front();
  keys.waiting.pop_front();
  if (code == kKeyClick && !keys.clicks.empty()) {
    click = keys.clicks.front();
    keys.clicks.pop_front();
  }
  return code;
}

}  // namespace

int ReadCommandKey(Keys& keys, ScreenCell& click) {
  for (;;) {
    while (!keys.waiting.empty() && keys.waiting.front() == kScriptPause) keys.waiting.pop_front();
    if (!keys.waiting.empty()) break;
    if (keys.ended) return kEndOfInput;
    FetchFromTerminal(keys, -1);
  }
  return TakeFront(keys, click);
}

int ReadKey(Keys& keys) {
  ScreenCell click;
  for (;;) {
    const int code = ReadCommandKey(keys, click);
    if (!IsCommand(code)) return code;
  }
}

void DiscardTypedKeys(Keys& keys) {
  keys.waiting.clear();
  keys.clicks.clear();
  if (keys.terminal != nullptr) DiscardTerminalInput(*keys.terminal);
}

bool KeyWaiting(Keys& keys, int milliseconds) {
  ScreenCell click;
  while (!keys.waiting.empty() && IsCommand(keys.waiting.front())) TakeFront(keys, click);
  if (!keys.waiting.empty()) {
    if (keys.waiting.front() != kScriptPause) return true;
    keys.waiting.pop_front();
    return false;
  }
  // A script that has run out has ended the input, for the loops that look for a key and then
  // ask whether the input has ended as much as for reads.
  if (keys.terminal == nullptr) {
    keys.ended = true;
    return false;
  }
  // A terminal that has gone counts as a key, so that a loop waiting for one comes to an end.
  if (keys.ended) return true;
  FetchFromTerminal(keys, milliseconds);
  while (!keys.waiting.empty() && IsCommand(keys.waiting.front())) TakeFront(keys, click);
  return !keys.waiting.empty() || keys.ended;
}

}  // namespace quarn
