// SDL events made by hand, for feeding the window host's translation and pump.
#pragma once

#include <SDL.h>

inline SDL_Event KeyDown(SDL_Keycode sym, SDL_Scancode code, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  return e;
}

inline SDL_Event KeyUp(SDL_Keycode sym, SDL_Scancode code) {
  SDL_Event e = KeyDown(sym, code);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  return e;
}

inline SDL_Event TextEvent(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, text, sizeof e.text.text);
  return e;
}
