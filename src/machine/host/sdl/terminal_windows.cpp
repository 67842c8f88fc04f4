// The Windows console as the console's keyboard: its key events read straight
// from the console's input, without line editing or echo, its mode restored on
// every way out; Ctrl-C and Ctrl-Break through the console's control handler.
#include "machine/host/sdl/terminal.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "machine/base/ascii.h"
#include "machine/console/console.h"
#include "machine/dos/dos.h"
#include "machine/host/keys.h"

namespace {

constexpr DWORD IdleWaitMs = 50;

HANDLE Input = nullptr;
DWORD Saved = 0;
std::atomic<bool> Raw{false};  // the console is in our mode and Saved holds its own
bool Reading = false;          // standard input is a console
bool HandlerInstalled = false;
std::atomic<bool> BreakAsked{false};  // the program's break handler ends it: one is enough

void RestoreSaved() {
  if (Raw.exchange(false)) SetConsoleMode(Input, Saved);
}

// Runs on a thread of the system's. The first Ctrl-C or Ctrl-Break asks the
// program for a break, as DOS raises it; one more before the program took it
// ends the process as the system would, and so does closing the console.
BOOL WINAPI OnControl(DWORD event) {
  if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) && !BreakAsked.exchange(true)) {
    DosRequestBreak();
    return TRUE;
  }
  RestoreSaved();
  return FALSE;
}

// A key without a character by what it is; Other for the rest.
HostKey Key(WORD vk, int& number) {
  if (vk >= VK_F1 && vk <= VK_F24) {
    number = 1 + (vk - VK_F1);
    return HostKey::Function;
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
    number = vk - VK_NUMPAD0;
    return HostKey::KeypadDigit;
  }
  switch (vk) {
    case VK_RETURN: return HostKey::Return;
    case VK_BACK: return HostKey::Backspace;
    case VK_ESCAPE: return HostKey::Escape;
    case VK_TAB: return HostKey::Tab;
    case VK_HOME: return HostKey::Home;
    case VK_UP: return HostKey::Up;
    case VK_PRIOR: return HostKey::PageUp;
    case VK_LEFT: return HostKey::Left;
    case VK_RIGHT: return HostKey::Right;
    case VK_END: return HostKey::End;
    case VK_DOWN: return HostKey::Down;
    case VK_NEXT: return HostKey::PageDown;
    case VK_INSERT: return HostKey::Insert;
    case VK_DELETE: return HostKey::Delete;
    case VK_ADD: case VK_SUBTRACT: case VK_MULTIPLY: case VK_DIVIDE: case VK_DECIMAL: return HostKey::KeypadOther;
    default: return HostKey::Other;
  }
}

// A key going down, as the host front reads it: the console gives the key (its
// virtual key, the letter printed on it in the user's layout; its scan code, the
// PC's, which tells its place), the modifiers with it, and the character the key
// types (right Alt with Ctrl is AltGr, which types characters).
void Translate(const KEY_EVENT_RECORD& e, std::vector<HostPcKey>& keys) {
  HostKeyPress k;
  const WORD vk = e.wVirtualKeyCode;
  k.key = Key(vk, k.number);
  if (AsciiIsUpper(vk)) k.letter = static_cast<char>(vk);
  const DWORD state = e.dwControlKeyState;
  // An enhanced key (E0-prefixed: the media keys among them) may share a
  // letter key's scan code, but it stands at no letter's place.
  if ((state & ENHANCED_KEY) == 0)
    k.place = HostScanLetter(static_cast<std::uint8_t>(std::min<WORD>(e.wVirtualScanCode, 255)));
  k.shift = (state & SHIFT_PRESSED) != 0;
  k.altGr = (state & RIGHT_ALT_PRESSED) != 0 && (state & LEFT_CTRL_PRESSED) != 0;
  k.ctrl = !k.altGr && (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  k.alt = !k.altGr && (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  HostKeyResult got;
  HostTranslateKeyDown(k, got);
  keys.insert(keys.end(), got.keys.begin(), got.keys.end());
  HostPcKey typed;
  if (got.keys.empty() && !got.swallowText && !got.hostKey && e.uChar.UnicodeChar != 0 &&
      HostCharacterKey(static_cast<char32_t>(e.uChar.UnicodeChar), typed))
    keys.push_back(typed);
}

}  // namespace

void TermStart() {
  if (Raw) return;  // started already: Saved holds the console's own mode
  Input = GetStdHandle(STD_INPUT_HANDLE);
  Reading = Input != nullptr && Input != INVALID_HANDLE_VALUE && GetConsoleMode(Input, &Saved) != 0;
  ConSetInputEnded(!Reading);
  if (!Reading) return;
  // Ctrl-C stays a break (processed input); no line editing, no echo.
  if (SetConsoleMode(Input, (Saved | ENABLE_PROCESSED_INPUT) & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)))
    Raw = true;
  if (!HandlerInstalled) {
    HandlerInstalled = true;
    std::atexit(TermRestore);
    SetConsoleCtrlHandler(OnControl, TRUE);
  }
}

void TermPump(bool idle) {
  if (!Reading || WaitForSingleObject(Input, idle ? IdleWaitMs : 0) != WAIT_OBJECT_0) return;
  INPUT_RECORD records[64];
  DWORD count = 0;
  if (!ReadConsoleInputW(Input, records, static_cast<DWORD>(std::size(records)), &count)) {
    Reading = false;
    ConSetInputEnded(true);
    return;
  }
  std::vector<HostPcKey> keys;
  for (DWORD i = 0; i < count; ++i) {
    const INPUT_RECORD& r = records[i];
    if (r.EventType != KEY_EVENT || !r.Event.KeyEvent.bKeyDown) continue;
    for (WORD n = 0; n < r.Event.KeyEvent.wRepeatCount; ++n) Translate(r.Event.KeyEvent, keys);
  }
  for (const HostPcKey& k : keys) ConPushKey(k.ascii, k.scan);
}

bool TermInputEnded() { return !Reading; }

void TermRestore() { RestoreSaved(); }
