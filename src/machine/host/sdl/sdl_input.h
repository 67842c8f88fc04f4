// The window's input as the PC sees it: keyboard events turned into the key
// presses every host describes (machine/host/keys.h).
//
// Characters come from SDL's text input, so that shifted keys and keyboard layouts
// give what is printed on them; key-down events give the rest. A key that makes
// its own PC key from its key-down (a keypad digit, an Alt combination) swallows
// the text event that may follow it, so it never arrives twice.
//
// Offers: SdlKeyboard, SdlKeyPress, SdlTranslateKeyboard.
#pragma once

#include <SDL.h>

#include "machine/host/keys.h"

// What the translation remembers from one event to the next.
struct SdlKeyboard {
  bool swallowText = false;  // the next text event belongs to a key already delivered
};

// A key-down event as a key press of any host.
HostKeyPress SdlKeyPress(const SDL_KeyboardEvent& event);

// Adds to `out` what a keyboard event (key down, key up, text input) gives; other
// events give nothing.
void SdlTranslateKeyboard(SdlKeyboard& state, const SDL_Event& event, HostKeyResult& out);
