// The window's and the terminal's keys as the PC program reads them, and the
// picture's place in the window. No window is needed here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sdl_events.h"
#include "machine/host/sdl/sdl_input.h"
#include "machine/host/sdl/terminal.h"

namespace {




SdlKeyInput Translate(const std::vector<SDL_Event>& events) {
  SdlKeyboard state;
  SdlKeyInput out;
  for (const SDL_Event& e : events) SdlTranslateKeyboard(state, e, out);
  return out;
}

std::vector<SdlPcKey> Keys(const std::vector<SDL_Event>& events) { return Translate(events).keys; }

std::vector<SdlPcKey> Ext(std::uint8_t scan) { return {SdlPcKey{0, scan}}; }
std::vector<SdlPcKey> Chr(char c) { return {SdlPcKey{static_cast<std::uint8_t>(c), 0}}; }

struct KeyCase {
  const char* name;
  SDL_Keycode sym;
  SDL_Scancode code;
  Uint16 mod;
  std::vector<SdlPcKey> want;
};

TEST(WindowKeys, KeyDownGivesThePcKey) {
  const std::vector<KeyCase> cases = {
      {"Return", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, Chr(13)},
      {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, Chr(13)},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, Chr(8)},
      {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, Chr(27)},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, Chr(9)},
      {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, Ext(71)},
      {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, Ext(72)},
      {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, Ext(73)},
      {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, Ext(75)},
      {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, Ext(77)},
      {"End", SDLK_END, SDL_SCANCODE_END, 0, Ext(79)},
      {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, Ext(80)},
      {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, Ext(81)},
      {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, Ext(82)},
      {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, Ext(83)},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, Ext(59)},
      {"F2", SDLK_F2, SDL_SCANCODE_F2, 0, Ext(60)},
      {"F3", SDLK_F3, SDL_SCANCODE_F3, 0, Ext(61)},
      {"F4", SDLK_F4, SDL_SCANCODE_F4, 0, Ext(62)},
      {"F5", SDLK_F5, SDL_SCANCODE_F5, 0, Ext(63)},
      {"F6", SDLK_F6, SDL_SCANCODE_F6, 0, Ext(64)},
      {"F7", SDLK_F7, SDL_SCANCODE_F7, 0, Ext(65)},
      {"F8", SDLK_F8, SDL_SCANCODE_F8, 0, Ext(66)},
      {"F9", SDLK_F9, SDL_SCANCODE_F9, 0, Ext(67)},
      {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, Ext(68)},
      {"shifted Up is still Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_LSHIFT, Ext(72)},
      {"Alt-Q", SDLK_q, SDL_SCANCODE_Q, KMOD_LALT, Ext(16)},
      {"right Alt-Q", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, Ext(16)},
      {"Alt-Q with Caps Lock", SDLK_q, SDL_SCANCODE_Q, KMOD_LALT | KMOD_CAPS, Ext(16)},
      {"Alt-A", SDLK_a, SDL_SCANCODE_A, KMOD_LALT, Ext(30)},
      {"Alt-M", SDLK_m, SDL_SCANCODE_M, KMOD_LALT, Ext(50)},
      // An AZERTY keyboard: the key where QWERTY has A types Q; Alt with it is Alt-Q.
      {"Alt-Q on AZERTY", SDLK_q, SDL_SCANCODE_A, KMOD_LALT, Ext(16)},
      {"Alt with a digit", SDLK_1, SDL_SCANCODE_1, KMOD_LALT, {}},
      {"AltGr-Q (mode)", SDLK_q, SDL_SCANCODE_Q, KMOD_MODE, {}},
      {"AltGr-Q (Ctrl and Alt)", SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT, {}},
      {"keypad 8", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, Chr('8')},
      {"keypad 8 without Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, Chr('8')},
      {"keypad 7 read as Home", SDLK_HOME, SDL_SCANCODE_KP_7, 0, Chr('7')},
      {"keypad 1", SDLK_KP_1, SDL_SCANCODE_KP_1, 0, Chr('1')},
      {"keypad 9", SDLK_KP_9, SDL_SCANCODE_KP_9, 0, Chr('9')},
      {"keypad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, 0, Chr('0')},
      {"keypad point read as Delete", SDLK_DELETE, SDL_SCANCODE_KP_PERIOD, 0, {}},
      {"a letter waits for its text", SDLK_a, SDL_SCANCODE_A, 0, {}},
      {"F11", SDLK_F11, SDL_SCANCODE_F11, 0, {}},
      {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, {}},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Keys({KeyDown(c.sym, c.code, c.mod)}), c.want) << c.name;
  }
}

TEST(WindowKeys, TextGivesPrintableAsciiOnly) {
  EXPECT_EQ(Keys({TextEvent("a")}), Chr('a'));
  EXPECT_EQ(Keys({TextEvent("A")}), Chr('A'));
  EXPECT_EQ(Keys({TextEvent(" ")}), Chr(' '));
  EXPECT_EQ(Keys({TextEvent("~")}), Chr('~'));
  EXPECT_EQ(Keys({TextEvent("x^2")}), (std::vector<SdlPcKey>{{'x', 0}, {'^', 0}, {'2', 0}}));
  EXPECT_EQ(Keys({TextEvent("\xc3\xa9")}), std::vector<SdlPcKey>{});  // e acute: nothing on the PC
  EXPECT_EQ(Keys({TextEvent("\x7f")}), std::vector<SdlPcKey>{});
}

TEST(WindowKeys, AKeyAndItsTextArriveOnce) {
  // A letter: the key-down gives nothing, its text the character.
  EXPECT_EQ(Keys({KeyDown(SDLK_a, SDL_SCANCODE_A), TextEvent("a"), KeyUp(SDLK_a, SDL_SCANCODE_A)}), Chr('a'));
  // A shifted digit on the main keyboard is what the layout prints on it.
  EXPECT_EQ(Keys({KeyDown(SDLK_1, SDL_SCANCODE_1, KMOD_LSHIFT), TextEvent("!")}), Chr('!'));
  // Alt-Q: the text "q" that a window system may send with it is not a second key.
  EXPECT_EQ(Keys({KeyDown(SDLK_q, SDL_SCANCODE_Q, KMOD_LALT), TextEvent("q"), KeyUp(SDLK_q, SDL_SCANCODE_Q)}), Ext(16));
  // Keypad 8 with Num Lock on also sends text "8".
  EXPECT_EQ(Keys({KeyDown(SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM), TextEvent("8")}), Chr('8'));
  // AltGr-Q on a German layout types "@".
  EXPECT_EQ(Keys({KeyDown(SDLK_q, SDL_SCANCODE_Q, KMOD_MODE), TextEvent("@")}), Chr('@'));
  // Keypad point with Num Lock on: only its text.
  EXPECT_EQ(Keys({KeyDown(SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM), TextEvent(".")}), Chr('.'));
}

TEST(WindowKeys, ASwallowedTextNeverEatsTheNextKey) {
  // Keypad 8 without Num Lock sends no text: the "x" typed next must still arrive.
  const std::vector<SdlPcKey> want = {{'8', 0}, {'x', 0}};
  EXPECT_EQ(Keys({KeyDown(SDLK_KP_8, SDL_SCANCODE_KP_8), KeyUp(SDLK_KP_8, SDL_SCANCODE_KP_8),
                  KeyDown(SDLK_x, SDL_SCANCODE_X), TextEvent("x")}),
            want);
  // Even when the next key goes down before the keypad key comes up.
  EXPECT_EQ(Keys({KeyDown(SDLK_KP_8, SDL_SCANCODE_KP_8), KeyDown(SDLK_x, SDL_SCANCODE_X), TextEvent("x")}), want);
  // Held down, each repeat of Alt-Q is one key.
  EXPECT_EQ(Keys({KeyDown(SDLK_q, SDL_SCANCODE_Q, KMOD_LALT), TextEvent("q"), KeyDown(SDLK_q, SDL_SCANCODE_Q, KMOD_LALT),
                  TextEvent("q")}),
            (std::vector<SdlPcKey>{{0, 16}, {0, 16}}));
}

TEST(WindowKeys, F12AsksForAScreenshotAndIsNoKey) {
  const SdlKeyInput in = Translate({KeyDown(SDLK_F12, SDL_SCANCODE_F12)});
  EXPECT_TRUE(in.screenshot);
  EXPECT_TRUE(in.keys.empty());
  EXPECT_FALSE(Translate({KeyDown(SDLK_F10, SDL_SCANCODE_F10)}).screenshot);
  SDL_Event held = KeyDown(SDLK_F12, SDL_SCANCODE_F12);
  held.key.repeat = 1;
  EXPECT_FALSE(Translate({held}).screenshot) << "a held F12 saves one picture, not one per repeat";
}

TEST(WindowKeys, PasteAndFullScreenKeysAreTheWindowsAndNoKeysOfThePc) {
  struct Case {
    const char* name;
    SDL_Keycode sym;
    SDL_Scancode code;
    Uint16 mod;
    bool paste, fullScreen;
    std::vector<SdlPcKey> want;
  };
  const std::vector<Case> cases = {
      {"Shift-Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LSHIFT, true, false, {}},
      {"Ctrl-V", SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL, true, false, {}},
      {"Ctrl-Shift-V", SDLK_v, SDL_SCANCODE_V, KMOD_RCTRL | KMOD_LSHIFT, true, false, {}},
      {"Alt-Return", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, false, true, {}},
      {"right Alt-Return", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT, false, true, {}},
      {"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, false, false, Ext(82)},
      {"Ctrl-Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LCTRL, false, false, Ext(82)},
      {"Return", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, false, false, Chr(13)},
      {"AltGr-Return", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_MODE, false, false, Chr(13)},
      {"Alt-V", SDLK_v, SDL_SCANCODE_V, KMOD_LALT, false, false, Ext(47)},
      {"AltGr-V (Ctrl and Alt)", SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL | KMOD_RALT, false, false, {}},
      {"v", SDLK_v, SDL_SCANCODE_V, 0, false, false, {}},  // its text follows
  };
  for (const Case& c : cases) {
    const SdlKeyInput in = Translate({KeyDown(c.sym, c.code, c.mod)});
    EXPECT_EQ(in.paste, c.paste) << c.name;
    EXPECT_EQ(in.fullScreen, c.fullScreen) << c.name;
    EXPECT_EQ(in.keys, c.want) << c.name;
  }
  // Held down, neither repeats; the text a window system may send with Alt-Return is no key.
  SDL_Event held = KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  held.key.repeat = 1;
  EXPECT_FALSE(Translate({held}).fullScreen);
  held = KeyDown(SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL);
  held.key.repeat = 1;
  EXPECT_FALSE(Translate({held}).paste);
  EXPECT_TRUE(Translate({KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), TextEvent("\r")}).keys.empty());
}

std::string Typed(const std::vector<SdlPcKey>& keys) {
  std::string s;
  for (const SdlPcKey& k : keys) {
    EXPECT_EQ(k.scan, 0) << "a pasted key is a character";
    s += static_cast<char>(k.ascii);
  }
  return s;
}

TEST(WindowKeys, APasteTypesItsAsciiMarksOtherCharactersAndSkipsControls) {
  struct Case {
    const char* text;
    const char* typed;
  };
  const Case cases[] = {
      {"sin(3*x)*x", "sin(3*x)*x"},
      {"x^2 + 1\n", "x^2 + 1"},
      {"\tarctan(x)\r\n/sqrt(x+1)", "arctan(x)/sqrt(x+1)"},
      // A superscript two and a minus sign of Unicode: each one '?', which the
      // parser refuses, so x\u00b2 is never taken for x.
      {"x\xc2\xb2 \xe2\x88\x92 1", "x? ? 1"},
      {"\xf0\x9d\x91\xa5+1", "?+1"},  // a four-byte character is one
      {"\x80\xbfx", "x"},               // stray continuation bytes stand for nothing
      {"\x1b[201~~", "[201~~"},
      // Controls of the upper range (U+0085, the next-line of some documents)
      // are left out as DEL is, not marked; U+00A0 is a character.
      {"x\xc2\x85\x7f+1", "x+1"},
      {"\xc2\x80\xc2\x9f\xc2\xa0" "a", "?a"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SdlKeyInput in;
    SdlPastedKeys(c.text, in);
    EXPECT_EQ(Typed(in.keys), c.typed) << c.text;
  }
  // A long text types its first SdlPasteLimit characters.
  const std::string longText(3 * SdlPasteLimit, 'x');
  SdlKeyInput in;
  SdlPastedKeys(("\x01" + longText).c_str(), in);
  EXPECT_EQ(in.keys.size(), SdlPasteLimit);
}

// ---- the picture in the window

TEST(WindowPicture, TheLargest4By3RectangleCentred) {
  struct Case {
    int w, h;
    SDL_Rect want;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {800, 600, {0, 0, 800, 600}},
      {1000, 600, {100, 0, 800, 600}},  // bars left and right
      {800, 1000, {0, 200, 800, 600}},  // bars above and below
      {641, 480, {0, 0, 640, 480}},
      {100, 100, {0, 12, 100, 75}},
      {1, 1, {0, 0, 1, 1}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const SDL_Rect r = SdlPictureRect(c.w, c.h);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
  }
}

TEST(WindowPicture, ThePointerIsTheScreenPixelUnderItAsAFraction) {
  // A 640 x 350 screen shown in an 800 x 600 picture with bars of 100 on each side.
  const SDL_Rect picture{100, 0, 800, 600};
  struct Case {
    int x, y;
    double fx, fy;
  };
  const Case cases[] = {
      {100, 0, 0.0, 0.0},                    // the picture's first pixel
      {899, 599, 1.0, 1.0},                  // its last
      {500, 300, 320.0 / 639, 175.0 / 349},  // 400.5 * 640 / 800 = 320.4, 300.5 * 350 / 600 = 175.3
      {101, 1, 1.0 / 639, 0.0},              // 1.5 * 0.8 = 1.2; 1.5 * 350 / 600 = 0.875
      {102, 2, 2.0 / 639, 1.0 / 349},        // 2.5 * 0.8 = 2.0; 2.5 * 350 / 600 = 1.46
      {20, 300, 0.0, 175.0 / 349},           // in the bar on the left
      {950, -5, 1.0, 0.0},                   // in the bar on the right, above the window
      {400, 4000, 240.0 / 639, 1.0},
  };
  for (const Case& c : cases) {
    double fx = -1, fy = -1;
    SdlPointerFraction(picture, 640, 350, c.x, c.y, fx, fy);
    EXPECT_DOUBLE_EQ(fx, c.fx) << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(fy, c.fy) << c.x << "," << c.y;
  }
}

// ---- the terminal's key sequences

std::vector<TermKey> Decode(const std::string& bytes, bool final, std::size_t* used = nullptr) {
  std::vector<TermKey> keys;
  const std::size_t n =
      TermDecode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), final, keys);
  if (used != nullptr) *used = n;
  return keys;
}

std::string Show(const std::vector<TermKey>& keys) {
  std::string s;
  for (const TermKey& k : keys) s += "[" + std::to_string(k.ascii) + "," + std::to_string(k.scan) + "]";
  return s;
}

TEST(TerminalKeys, SequencesBecomePcKeys) {
  struct Case {
    std::string bytes;
    std::vector<TermKey> want;
  };
  auto ext = [](std::uint8_t scan) { return std::vector<TermKey>{{0, scan}}; };
  const std::vector<Case> cases = {
      {"a", {{'a', 0}}},
      {"\r", {{13, 0}}},
      {"\n", {{10, 0}}},
      {"\x7f", {{8, 0}}},
      {"\b", {{8, 0}}},
      {"\t", {{9, 0}}},
      {"\x1b[A", ext(72)},
      {"\x1b[B", ext(80)},
      {"\x1b[C", ext(77)},
      {"\x1b[D", ext(75)},
      {"\x1bOA", ext(72)},
      {"\x1b[H", ext(71)},
      {"\x1b[F", ext(79)},
      {"\x1bOH", ext(71)},
      {"\x1bOF", ext(79)},
      {"\x1b[1~", ext(71)},
      {"\x1b[7~", ext(71)},
      {"\x1b[4~", ext(79)},
      {"\x1b[8~", ext(79)},
      {"\x1b[2~", ext(82)},
      {"\x1b[3~", ext(83)},
      {"\x1b[5~", ext(73)},
      {"\x1b[6~", ext(81)},
      {"\x1bOP", ext(59)},
      {"\x1bOS", ext(62)},
      {"\x1b[11~", ext(59)},
      {"\x1b[15~", ext(63)},
      {"\x1b[17~", ext(64)},
      {"\x1b[21~", ext(68)},
      {"\x1b[[A", ext(59)},
      {"\x1b[[E", ext(63)},
      {"\x1b[1;5A", ext(72)},   // Ctrl-Up: still Up
      {"\x1b[3;2~", ext(83)},   // Shift-Del: still Del
      {"\x1bq", ext(16)},       // Alt-Q
      {"\x1bQ", ext(16)},
      {"\x1b" "a", ext(30)},
      {"\x1b[24~", {}},         // F12: nothing we read
      {"\x1b[200~", {}},
      {"\x1b[Z", {}},           // Shift-Tab
      {"\x1b" "1", {}},         // Alt-1
      {"\x1b\x1b[A", {{27, 0}, {0, 72}}},
      {"x\x1b[Ay", {{'x', 0}, {0, 72}, {'y', 0}}},
      {"\xc3\xa9", {}},         // UTF-8 e acute
      {std::string("\0", 1), {}},
  };
  for (const Case& c : cases) {
    std::size_t used = 0;
    EXPECT_EQ(Show(Decode(c.bytes, false, &used)), Show(c.want)) << Show(Decode(c.bytes, true));
    EXPECT_EQ(used, c.bytes.size()) << Show(c.want);
  }
}

TEST(TerminalKeys, ACutOffSequenceWaitsUnlessNothingMoreComes) {
  struct Case {
    const char* bytes;
    std::size_t usedWhileMoreMayCome;
    std::vector<TermKey> whenFinal;
  };
  const Case cases[] = {
      {"\x1b", 0, {{27, 0}}},
      {"ab\x1b", 2, {{'a', 0}, {'b', 0}, {27, 0}}},
      {"\x1b[", 0, {{27, 0}, {'[', 0}}},
      {"\x1b[1;5", 0, {{27, 0}, {'[', 0}, {'1', 0}, {';', 0}, {'5', 0}}},
      {"\x1bO", 0, {{27, 0}, {'O', 0}}},
      {"\x1b[[", 0, {{27, 0}, {'[', 0}, {'[', 0}}},
  };
  for (const Case& c : cases) {
    std::size_t used = 99;
    Decode(c.bytes, false, &used);
    EXPECT_EQ(used, c.usedWhileMoreMayCome) << Show(c.whenFinal);
    EXPECT_EQ(Show(Decode(c.bytes, true, &used)), Show(c.whenFinal));
    EXPECT_EQ(used, std::strlen(c.bytes));
  }
}

TEST(TerminalKeys, AnOverlongSequenceIsDroppedWholeNotWaitedFor) {
  const std::string finished = "\x1b[" + std::string(40, '1') + "~a";
  std::size_t used = 0;
  EXPECT_EQ(Show(Decode(finished, false, &used)), Show({{'a', 0}}));
  EXPECT_EQ(used, finished.size());
  const std::string unfinished = "\x1b[" + std::string(40, '1');
  EXPECT_EQ(Show(Decode(unfinished, false, &used)), "");
  EXPECT_EQ(used, unfinished.size());
  // A control byte breaks a sequence off; the byte itself is read.
  EXPECT_EQ(Show(Decode("\x1b[1\r", false, &used)), Show({{13, 0}}));
}

}  // namespace
