// The Windows console as the console's keyboard: its key events read straight
// from the console's input, without line editing or echo, its mode restored on
// every way out; Ctrl-C and Ctrl-Break through the console's control handler.
#include "machine/host/sdl/terminal.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "machine/console/console.h"
#include "machine/dos/dos.h"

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

// The PC's scan code of a key without a character; 0 for keys we do not read.
std::uint8_t ExtendedScan(WORD key) {
  if (key >= VK_F1 && key <= VK_F10) return static_cast<std::uint8_t>(ScanF1 + (key - VK_F1));
  switch (key) {
    case VK_HOME: return ScanHome;
    case VK_UP: return ScanUp;
    case VK_PRIOR: return ScanPgUp;
    case VK_LEFT: return ScanLeft;
    case VK_RIGHT: return ScanRight;
    case VK_END: return ScanEnd;
    case VK_DOWN: return ScanDown;
    case VK_NEXT: return ScanPgDn;
    case VK_INSERT: return ScanIns;
    case VK_DELETE: return ScanDel;
    default: return 0;
  }
}

// A key press as the PC's keyboard gives it: Alt with a letter as 0 and the
// letter's scan code (right Alt with Ctrl is AltGr, which types characters),
// the cursor, editing and function keys as 0 and their scan code, characters
// of the PC's first 128 as themselves. Other keys give nothing.
bool DecodeKey(const KEY_EVENT_RECORD& k, TermKey& key) {
  const DWORD state = k.dwControlKeyState;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const WORD vk = k.wVirtualKeyCode;
  if (alt && !ctrl && vk >= 'A' && vk <= 'Z') {
    key = TermKey{0, ConLetterScan(static_cast<char>(vk))};
    return true;
  }
  if (const std::uint8_t scan = ExtendedScan(vk); scan != 0) {
    key = TermKey{0, scan};
    return true;
  }
  const wchar_t c = k.uChar.UnicodeChar;
  if (c == 0 || c >= 128) return false;
  key = TermKey{static_cast<std::uint8_t>(c), 0};
  return true;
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
  for (DWORD i = 0; i < count; ++i) {
    if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) continue;
    TermKey key{};
    if (!DecodeKey(records[i].Event.KeyEvent, key)) continue;
    for (WORD n = 0; n < records[i].Event.KeyEvent.wRepeatCount; ++n) ConPushKey(key.ascii, key.scan);
  }
}

bool TermInputEnded() { return !Reading; }

void TermRestore() { RestoreSaved(); }
