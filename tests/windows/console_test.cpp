// The Windows console as the keyboard before the window opens: a console of
// the test's own, its key events written into its input, read by the window
// host as the PC's keys; the console's mode without line editing or echo while
// the host has it, and its own mode given back.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "identity.h"
#include "machine/console/console.h"
#include "machine/host/sdl/sdl_host.h"
#include "machine/host/sdl/terminal.h"

namespace {

struct ConsoleKey {
  WORD vk, scan;
  wchar_t typed;
  DWORD modifiers;
  WORD repeat = 1;
};

INPUT_RECORD Record(const ConsoleKey& k, bool down) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  r.Event.KeyEvent.wRepeatCount = k.repeat;
  r.Event.KeyEvent.wVirtualKeyCode = k.vk;
  r.Event.KeyEvent.wVirtualScanCode = k.scan;
  r.Event.KeyEvent.uChar.UnicodeChar = k.typed;
  r.Event.KeyEvent.dwControlKeyState = k.modifiers;
  return r;
}

// The keys the console's buffer holds as the program reads them, separated by
// blanks: a character's code, or 0:SCAN for an extended key.
std::string Taken() {
  std::string out;
  while (ConKeyPending()) {
    const int c = ConReadKey();
    const int scan = c == 0 ? ConReadKey() : -1;
    if (!out.empty()) out += ' ';
    out += std::to_string(c) + (scan >= 0 ? ":" + std::to_string(scan) : "");
  }
  return out;
}

class WindowsConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    // A console of the test's own (wine makes one where there is a display).
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << GetLastError();
    input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(input, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(GetConsoleMode(input, &own)) << "no console input";
    SetStdHandle(STD_INPUT_HANDLE, input);
    FlushConsoleInputBuffer(input);
    SdlHostStart(LumaplotMachine());  // the terminal (here the console) is the keyboard
  }
  void TearDown() override {
    TermRestore();
    Taken();
    CloseHandle(input);
    FreeConsole();
  }

  // Writes the keys (down, then up) into the console and lets the host take them.
  std::string Type(const std::vector<ConsoleKey>& keys) {
    std::vector<INPUT_RECORD> records;
    for (const ConsoleKey& k : keys) {
      records.push_back(Record(k, true));
      records.push_back(Record(k, false));
    }
    DWORD written = 0;
    EXPECT_TRUE(WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written));
    EXPECT_EQ(written, records.size());
    // The host reads what is there when it is polled; a few polls take it all.
    for (int i = 0; i < 20; ++i) TermPump(false);
    return Taken();
  }

  HANDLE input = INVALID_HANDLE_VALUE;
  DWORD own = 0;
};

TEST_F(WindowsConsole, KeyEventsAreThePcKeys) {
  const struct {
    ConsoleKey key;
    const char* gives;
    const char* what;
  } cases[] = {
      {{'A', 30, L'a', 0}, "97", "a letter"},
      {{'Q', 16, L'Q', SHIFT_PRESSED}, "81", "shifted"},
      {{'9', 10, L'(', SHIFT_PRESSED}, "40", "a character of a shifted digit key"},
      {{'X', 45, L'x', 0, 3}, "120 120 120", "held down: the repeats"},
      {{VK_RETURN, 28, L'\r', 0}, "13", "Return"},
      {{VK_ESCAPE, 1, 27, 0}, "27", "Esc"},
      {{VK_BACK, 14, 8, 0}, "8", "Backspace"},
      {{VK_UP, 72, 0, ENHANCED_KEY}, "0:72", "an arrow"},
      {{VK_DELETE, 83, 0, ENHANCED_KEY}, "0:83", "Delete"},
      {{VK_F1, 59, 0, 0}, "0:59", "F1"},
      {{VK_F11, 87, 0, 0}, "", "F11: none of the PC's keys"},
      {{VK_NUMPAD5, 76, L'5', NUMLOCK_ON}, "53", "the keypad's digit, once"},
      {{'Q', 16, L'q', LEFT_ALT_PRESSED}, "0:16", "Alt-Q"},
      {{'Q', 30, L'q', LEFT_ALT_PRESSED}, "0:16", "Alt-Q on AZERTY: the layout's letter, not the key's place"},
      {{VK_OEM_1, 16, 0x0153, LEFT_ALT_PRESSED}, "0:16", "Alt with a key that is no letter in the layout: its place"},
      {{VK_MEDIA_PREV_TRACK, 16, 0, LEFT_ALT_PRESSED | ENHANCED_KEY}, "",
       "Alt with a media key that shares Q's scan code: no Alt-Q"},
      {{'2', 3, L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED}, "64", "AltGr types its character"},
      {{'R', 19, 0x12, LEFT_CTRL_PRESSED}, "", "Ctrl-R: nothing for the PC"},
      {{VK_OEM_7, 40, 0x00e9, 0}, "63", "a character the PC lacks is '?'"},
      {{VK_SHIFT, 42, 0, SHIFT_PRESSED}, "", "Shift alone"},
  };
  for (const auto& c : cases) EXPECT_EQ(Type({c.key}), c.gives) << c.what;
  // Typed ahead, in order.
  EXPECT_EQ(Type({{'G', 34, L'g', 0}, {VK_ESCAPE, 1, 27, 0}, {'X', 45, L'x', 0}, {VK_RETURN, 28, L'\r', 0}}),
            "103 27 120 13");
}

TEST_F(WindowsConsole, TheConsoleIsRawWhileTheHostHasItAndGivenBack) {
  DWORD mode = 0;
  ASSERT_TRUE(GetConsoleMode(input, &mode));
  EXPECT_EQ(mode & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0u) << "no line editing, no echo";
  EXPECT_NE(mode & ENABLE_PROCESSED_INPUT, 0u) << "Ctrl-C stays a break";
  EXPECT_FALSE(TermInputEnded());
  TermRestore();
  ASSERT_TRUE(GetConsoleMode(input, &mode));
  EXPECT_EQ(mode, own);
  TermRestore();  // again: nothing more
  ASSERT_TRUE(GetConsoleMode(input, &mode));
  EXPECT_EQ(mode, own);
}

}  // namespace
