// SDL events made by hand, for feeding the window host's translation and pump,
// and the mouse driver's calls as the program makes them.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "machine/dos/dos.h"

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

// Driver function 4, as the program calls it.
inline void SetDriverPosition(int x, int y) {
  DosRegs r;
  r.ax = 4;
  r.cx = static_cast<std::uint16_t>(x);
  r.dx = static_cast<std::uint16_t>(y);
  DosSRegs sr;
  DosSegRead(sr);
  DosInt86x(0x33, r, sr);
}

inline void SetDriverLimits(int maxX, int maxY) {
  DosSRegs sr;
  DosSegRead(sr);
  DosRegs r;
  r.ax = 7;
  r.dx = static_cast<std::uint16_t>(maxX);
  DosInt86x(0x33, r, sr);
  r = DosRegs{};
  r.ax = 8;
  r.dx = static_cast<std::uint16_t>(maxY);
  DosInt86x(0x33, r, sr);
}
