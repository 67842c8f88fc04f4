// The window's and the terminal's keys as the PC program reads them. No window
// is needed here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sdl_events.h"
#include "keys/key_cases.h"
#include "machine/host/sdl/sdl_input.h"
#include "machine/host/sdl/terminal.h"

namespace {

HostKeyResult Translate(const std::vector<SDL_Event>& events) {
  SdlKeyboard state;
  HostKeyResult out;
  for (const SDL_Event& e : events) SdlTranslateKeyboard(state, e, out);
  return out;
}

std::vector<HostPcKey> Keys(const std::vector<SDL_Event>& events) { return Translate(events).keys; }

std::vector<HostPcKey> Ext(std::uint8_t scan) { return {HostPcKey{0, scan}}; }
std::vector<HostPcKey> Chr(char c) { return {HostCharKey(static_cast<std::uint8_t>(c))}; }

// SDL's name of a key the table names as the browser does.
std::string SdlName(const std::string& dom) {
  static const std::vector<std::pair<std::string, std::string>> names = {
      {"Enter", "Return"},          {"ArrowUp", "Up"},         {"ArrowDown", "Down"},
      {"ArrowLeft", "Left"},        {"ArrowRight", "Right"},   {"Shift", "Left Shift"},
      {"ShiftLeft", "Left Shift"},  {"NumpadEnter", "Keypad Enter"}, {"NumpadDecimal", "Keypad ."},
      {"Backquote", "`"},
  };
  for (const auto& [from, to] : names)
    if (dom == from) return to;
  if (dom.rfind("Numpad", 0) == 0) return "Keypad " + dom.substr(6);
  if (dom.rfind("Key", 0) == 0 || dom.rfind("Digit", 0) == 0) return dom.substr(dom[0] == 'K' ? 3 : 5);
  return dom;
}

// The key-down event SDL gives for a press of the table.
SDL_Event SdlKeyDown(const KeyPressCase& c) {
  SDL_Keycode sym = SDLK_UNKNOWN;
  const auto* k = reinterpret_cast<const unsigned char*>(c.key.c_str());
  if (k[0] >= 0x80) {
    // One character beyond ASCII: SDL's key code is the character.
    sym = k[0] >= 0xE0 ? ((k[0] & 0x0F) << 12 | (k[1] & 0x3F) << 6 | (k[2] & 0x3F)) : ((k[0] & 0x1F) << 6 | (k[1] & 0x3F));
  } else if (c.key.size() == 1) {
    sym = (k[0] >= 'A' && k[0] <= 'Z') ? k[0] - 'A' + 'a' : k[0];  // SDL's letter keys are lower case
  } else {
    sym = SDL_GetKeyFromName(SdlName(c.key).c_str());
  }
  const SDL_Scancode code = SDL_GetScancodeFromName(SdlName(c.code).c_str());
  EXPECT_NE(sym, SDLK_UNKNOWN) << c.Name();
  EXPECT_NE(code, SDL_SCANCODE_UNKNOWN) << c.Name();
  Uint16 mod = 0;
  if (c.Has("shift")) mod |= KMOD_LSHIFT;
  if (c.Has("ctrl")) mod |= KMOD_LCTRL;
  if (c.Has("alt")) mod |= KMOD_LALT;
  if (c.Has("altgr")) mod |= KMOD_MODE;
  if (c.Has("meta")) mod |= KMOD_LGUI;
  SDL_Event e = KeyDown(sym, code, mod);
  e.key.repeat = c.Has("repeat") ? 1 : 0;
  return e;
}

TEST(WindowKeys, KeyPressesOfTheTable) {
  for (const KeyPressCase& c : ReadKeyCases().presses) {
    EXPECT_EQ(KeyCaseGives(Translate({SdlKeyDown(c)})), c.gives) << c.Name();
  }
}

TEST(WindowKeys, RightAltIsAltAsTheLeftIs) {
  EXPECT_EQ(Keys({KeyDown(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT)}), Ext(16));
  EXPECT_TRUE(Translate({KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT)}).fullScreen);
  EXPECT_EQ(Keys({KeyDown(SDLK_q, SDL_SCANCODE_Q, KMOD_LALT | KMOD_CAPS)}), Ext(16));
}

TEST(WindowKeys, TextsOfTheTable) {
  // SDL's text input gives a key's character; a character the PC cannot type
  // (a superscript two from a French keyboard) arrives as '?', as in a paste.
  for (const TypedTextCase& c : ReadKeyCases().texts) {
    if (c.text.size() >= sizeof(SDL_TextInputEvent::text)) continue;
    EXPECT_EQ(KeyCaseTyped(Keys({TextEvent(c.text.c_str())})), c.typed) << c.what;
  }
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
  // A superscript two typed on a French keyboard: refused as '?', never dropped.
  EXPECT_EQ(Keys({KeyDown(SDLK_UNKNOWN, SDL_SCANCODE_GRAVE), TextEvent("\xc2\xb2")}), Chr('?'));
  // The text Alt-Return may send is no key.
  EXPECT_TRUE(Translate({KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), TextEvent("\r")}).keys.empty());
}

TEST(WindowKeys, ASwallowedTextNeverEatsTheNextKey) {
  // Keypad 8 without Num Lock sends no text: the "x" typed next must still arrive.
  const std::vector<HostPcKey> want = {HostCharKey('8'), HostCharKey('x')};
  EXPECT_EQ(Keys({KeyDown(SDLK_KP_8, SDL_SCANCODE_KP_8), KeyUp(SDLK_KP_8, SDL_SCANCODE_KP_8),
                  KeyDown(SDLK_x, SDL_SCANCODE_X), TextEvent("x")}),
            want);
  // Even when the next key goes down before the keypad key comes up.
  EXPECT_EQ(Keys({KeyDown(SDLK_KP_8, SDL_SCANCODE_KP_8), KeyDown(SDLK_x, SDL_SCANCODE_X), TextEvent("x")}), want);
  // Held down, each repeat of Alt-Q is one key.
  EXPECT_EQ(Keys({KeyDown(SDLK_q, SDL_SCANCODE_Q, KMOD_LALT), TextEvent("q"), KeyDown(SDLK_q, SDL_SCANCODE_Q, KMOD_LALT),
                  TextEvent("q")}),
            (std::vector<HostPcKey>{{0, 16}, {0, 16}}));
}

// ---- the picture in the window

// ---- the terminal's key sequences

std::vector<HostPcKey> Decode(const std::string& bytes, bool final, std::size_t* used = nullptr) {
  std::vector<HostPcKey> keys;
  const std::size_t n =
      TermDecode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), final, keys);
  if (used != nullptr) *used = n;
  return keys;
}

std::string Show(const std::vector<HostPcKey>& keys) {
  std::string s;
  // As the program reads them: the character, or 0 and the scan code.
  for (const HostPcKey& k : keys) s += "[" + std::to_string(k.ascii) + (k.ascii == 0 ? "," + std::to_string(k.scan) : "") + "]";
  return s;
}

TEST(TerminalKeys, SequencesBecomePcKeys) {
  struct Case {
    std::string bytes;
    std::vector<HostPcKey> want;
  };
  auto ext = [](std::uint8_t scan) { return std::vector<HostPcKey>{{0, scan}}; };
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
    std::vector<HostPcKey> whenFinal;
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
