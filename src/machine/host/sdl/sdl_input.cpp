// Keyboard translation.
#include "machine/host/sdl/sdl_input.h"

#include <cstdint>

namespace {

// Sets `number` for F1 to F12 alone (F10 gives 10) and otherwise leaves it as the caller had it.
// The range test relies on SDL numbering these twelve keycodes in a row.
HostKey Key(SDL_Keycode key, int& number) {
  switch (key) {
    case SDLK_RETURN: return HostKey::Return;
    case SDLK_BACKSPACE: return HostKey::Backspace;
    case SDLK_ESCAPE: return HostKey::Escape;
    case SDLK_TAB: return HostKey::Tab;
    case SDLK_HOME: return HostKey::Home;
    case SDLK_UP: return HostKey::Up;
    case SDLK_PAGEUP: return HostKey::PageUp;
    case SDLK_LEFT: return HostKey::Left;
    case SDLK_RIGHT: return HostKey::Right;
    case SDLK_END: return HostKey::End;
    case SDLK_DOWN: return HostKey::Down;
    case SDLK_PAGEDOWN: return HostKey::PageDown;
    case SDLK_INSERT: return HostKey::Insert;
    case SDLK_DELETE: return HostKey::Delete;
    default: break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    number = 1 + static_cast<int>(key - SDLK_F1);
    return HostKey::Function;
  }
  return HostKey::Other;
}

}  // namespace

HostKeyPress SdlKeyPress(const SDL_KeyboardEvent& e) {
  HostKeyPress k;
  const SDL_Scancode code = e.keysym.scancode;
  const SDL_Keycode key = e.keysym.sym;
  const Uint16 mod = e.keysym.mod;
  // The keypad by its physical keys: digits whatever the num-lock state.
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_0) {
    k.key = HostKey::KeypadDigit;
    // SDL orders the keypad's scancodes 1 to 9 and then 0, so 0 needs its own case: the
    // subtraction would make it 10.
    k.number = code == SDL_SCANCODE_KP_0 ? 0 : 1 + static_cast<int>(code - SDL_SCANCODE_KP_1);
  } else if (code == SDL_SCANCODE_KP_ENTER) {
    k.key = HostKey::KeypadEnter;
  } else if (code >= SDL_SCANCODE_KP_DIVIDE && code <= SDL_SCANCODE_KP_PERIOD) {
    // The range from divide to period also spans Enter and the digits, which is why those are
    // tested first.
    k.key = HostKey::KeypadOther;
  } else {
    k.key = Key(key, k.number);
  }
  // The letter follows the keyboard layout, the place the physical key: the key right of Caps Lock
  // on a French keyboard gives letter 'q' but place 'A'.
  if (key >= SDLK_a && key <= SDLK_z) k.letter = static_cast<char>(key);
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) k.place = static_cast<char>('A' + (code - SDL_SCANCODE_A));
  k.shift = (mod & KMOD_SHIFT) != 0;
  k.ctrl = (mod & KMOD_CTRL) != 0;
  k.alt = (mod & KMOD_ALT) != 0;
  k.altGr = (mod & KMOD_MODE) != 0;
  k.meta = (mod & KMOD_GUI) != 0;
  k.repeat = e.repeat != 0;
  return k;
}

void SdlTranslateKeyboard(SdlKeyboard& state, const SDL_Event& event, HostKeyResult& out) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      // A fresh result for each key-down, so that swallowText speaks of this key alone while keys
      // and requests add up in `out`.
      HostKeyResult got;
      HostTranslateKeyDown(SdlKeyPress(event.key), got);
      out.keys.insert(out.keys.end(), got.keys.begin(), got.keys.end());
      out.screenshot |= got.screenshot;
      out.paste |= got.paste;
      out.copy |= got.copy;
      out.fullScreen |= got.fullScreen;
      out.hostKey |= got.hostKey;
      // Assigned, not or-ed: a key that swallows nothing also clears what an earlier key left.
      state.swallowText = got.swallowText;
      break;
    }
    // A swallowing key may bring no text event; its release ends the wait, so the next character
    // typed is not lost.
    case SDL_KEYUP: state.swallowText = false; break;
    case SDL_TEXTINPUT:
      // A character the PC cannot type arrives as '?', as in a paste: x\u00b2 from a
      // French keyboard is refused, not taken for x.
      if (!state.swallowText) HostTypedKeys(event.text.text, SIZE_MAX, out.keys);
      state.swallowText = false;
      break;
    default: break;
  }
}
