// Keyboard translation and the picture's place in the window.
#include "machine/host/sdl/sdl_input.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "machine/console/console.h"

namespace {

// Alt as the PC knows it; AltGr (which SDL reports as MODE, or as Ctrl with Alt)
// is for typing characters and is left to the text input.
bool AltHeld(Uint16 mod) { return (mod & KMOD_ALT) != 0 && (mod & (KMOD_CTRL | KMOD_MODE)) == 0; }

// The PC scan code of an extended key, 0 for any other key.
std::uint8_t ExtendedScan(SDL_Keycode key) {
  switch (key) {
    case SDLK_HOME: return ScanHome;
    case SDLK_UP: return ScanUp;
    case SDLK_PAGEUP: return ScanPgUp;
    case SDLK_LEFT: return ScanLeft;
    case SDLK_RIGHT: return ScanRight;
    case SDLK_END: return ScanEnd;
    case SDLK_DOWN: return ScanDown;
    case SDLK_PAGEDOWN: return ScanPgDn;
    case SDLK_INSERT: return ScanIns;
    case SDLK_DELETE: return ScanDel;
    default: break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) return static_cast<std::uint8_t>(ScanF1 + (key - SDLK_F1));
  return 0;
}

// The control characters that have keys of their own; 0 for other keys.
std::uint8_t ControlChar(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN: return 13;
    case SDLK_BACKSPACE: return 8;
    case SDLK_ESCAPE: return 27;
    case SDLK_TAB: return 9;
    default: return 0;
  }
}

// Printable ASCII only: the PC's keyboard has nothing else to give; any byte of
// a longer UTF-8 character lies outside that range. `marked`: such a character
// gives one '?' instead, so that a pasted text the PC cannot type is refused as
// it stands rather than read as another function (x\u00b2+1 as x+1).
void Printable(const char* text, SdlKeyInput& out, std::size_t most, bool marked) {
  for (const char* p = text; *p != '\0' && out.keys.size() < most; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 32 && c <= 126) {
      out.keys.push_back(SdlPcKey{c, 0});
    } else if (marked && c >= 0x80 && (c & 0xC0) != 0x80) {
      // U+0080..U+009F are controls (U+0085 a line end), left out as DEL is.
      const auto next = static_cast<unsigned char>(p[1]);
      if (c == 0xC2 && next >= 0x80 && next <= 0x9F) continue;
      out.keys.push_back(SdlPcKey{'?', 0});  // a sequence's first byte; the rest are skipped
    }
  }
}

// Shift-Insert, and Ctrl-V (with Shift too, as terminals have it).
bool PasteKey(SDL_Keycode key, Uint16 mod) {
  if ((mod & (KMOD_ALT | KMOD_MODE | KMOD_GUI)) != 0) return false;
  if (key == SDLK_INSERT) return (mod & KMOD_SHIFT) != 0 && (mod & KMOD_CTRL) == 0;
  return key == SDLK_v && (mod & KMOD_CTRL) != 0;
}

// Ctrl-Insert, the copy key beside Shift-Insert.
bool CopyKey(SDL_Keycode key, Uint16 mod) {
  return key == SDLK_INSERT && (mod & KMOD_CTRL) != 0 && (mod & (KMOD_SHIFT | KMOD_ALT | KMOD_MODE | KMOD_GUI)) == 0;
}

void KeyDown(SdlKeyboard& state, const SDL_KeyboardEvent& e, SdlKeyInput& out) {
  state.swallowText = false;
  const SDL_Scancode code = e.keysym.scancode;
  const SDL_Keycode key = e.keysym.sym;
  const Uint16 mod = e.keysym.mod;

  // The keypad by its physical keys: digits whatever the num-lock state, Enter as
  // Return; its other keys type their characters through the text input.
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_0) {
    const char digit = code == SDL_SCANCODE_KP_0 ? '0' : static_cast<char>('1' + (code - SDL_SCANCODE_KP_1));
    out.keys.push_back(SdlPcKey{static_cast<std::uint8_t>(digit), 0});
    state.swallowText = true;
    return;
  }
  if (code == SDL_SCANCODE_KP_ENTER) {
    out.keys.push_back(SdlPcKey{13, 0});
    return;
  }
  if (code >= SDL_SCANCODE_KP_DIVIDE && code <= SDL_SCANCODE_KP_PERIOD) return;

  if (key == SDLK_F12) {
    out.screenshot = e.repeat == 0;  // one picture however long the key is held
    return;
  }
  if (PasteKey(key, mod)) {
    out.paste = e.repeat == 0;
    return;
  }
  if (CopyKey(key, mod)) {
    out.copy = e.repeat == 0;
    return;
  }
  if (key == SDLK_RETURN && AltHeld(mod)) {  // the window's, never the program's
    out.fullScreen = e.repeat == 0;
    state.swallowText = true;
    return;
  }
  if (const std::uint8_t scan = ExtendedScan(key); scan != 0) {
    out.keys.push_back(SdlPcKey{0, scan});
    return;
  }
  if (AltHeld(mod)) {
    // Alt combinations never type a character; Alt with a letter is 0 and the letter's scan code.
    state.swallowText = true;
    if (key >= SDLK_a && key <= SDLK_z) out.keys.push_back(SdlPcKey{0, ConLetterScan(static_cast<char>(key))});
    return;
  }
  if (const std::uint8_t c = ControlChar(key); c != 0) out.keys.push_back(SdlPcKey{c, 0});
}

void Text(SdlKeyboard& state, const char* text, SdlKeyInput& out) {
  if (state.swallowText) {
    state.swallowText = false;
    return;
  }
  Printable(text, out, SIZE_MAX, false);
}

}  // namespace

void SdlTranslateKeyboard(SdlKeyboard& state, const SDL_Event& event, SdlKeyInput& out) {
  switch (event.type) {
    case SDL_KEYDOWN: KeyDown(state, event.key, out); break;
    case SDL_KEYUP: state.swallowText = false; break;
    case SDL_TEXTINPUT: Text(state, event.text.text, out); break;
    default: break;
  }
}

void SdlPastedKeys(const char* text, SdlKeyInput& out) {
  Printable(text, out, out.keys.size() + SdlPasteLimit, true);
}

SDL_Rect SdlPictureRect(int width, int height) {
  const long w = std::max(width, 0), h = std::max(height, 0);
  SDL_Rect r{0, 0, static_cast<int>(w), static_cast<int>(h)};
  if (w * 3 > h * 4) {
    r.w = static_cast<int>((h * 4 + 1) / 3);  // nearest, and never wider than the area
  } else {
    r.h = static_cast<int>((w * 3 + 2) / 4);
  }
  r.x = static_cast<int>((w - r.w) / 2);
  r.y = static_cast<int>((h - r.h) / 2);
  return r;
}

void SdlPointerFraction(const SDL_Rect& picture, int screenWidth, int screenHeight, int x, int y, double& fx,
                        double& fy) {
  auto fraction = [](int p, int start, int length, int pixels) {
    if (length <= 0 || pixels <= 1) return 0.0;
    const double pixel = std::floor((p - start + 0.5) * pixels / length);
    return std::clamp(pixel, 0.0, static_cast<double>(pixels - 1)) / (pixels - 1);
  };
  fx = fraction(x, picture.x, picture.w, screenWidth);
  fy = fraction(y, picture.y, picture.h, screenHeight);
}

void SdlPointerPlace(const SDL_Rect& picture, int screenWidth, int screenHeight, double fx, double fy, int& x, int& y) {
  auto place = [](double f, int start, int length, int pixels) {
    if (length <= 0 || pixels <= 0) return start;
    if (!(f >= 0.0)) f = 0.0;  // also NaN
    const long pixel = std::lround(std::min(f, 1.0) * (pixels - 1));
    return start + static_cast<int>(((2 * pixel + 1) * length) / (2L * pixels));
  };
  x = place(fx, picture.x, picture.w, screenWidth);
  y = place(fy, picture.y, picture.h, screenHeight);
}
