// The window's input as the PC sees it: keyboard events turned into the key
// presses every host describes (machine/host/keys.h), and the place of the shown
// picture in the window (a 4:3 screen, letterboxed), which the mouse is measured against.
//
// Characters come from SDL's text input, so that shifted keys and keyboard layouts
// give what is printed on them; key-down events give the rest. A key that makes
// its own PC key from its key-down (a keypad digit, an Alt combination) swallows
// the text event that may follow it, so it never arrives twice.
//
// Offers: SdlKeyboard, SdlKeyPress, SdlTranslateKeyboard, SdlPictureRect,
// SdlPointerFraction, SdlPointerPlace.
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

// The largest 4:3 rectangle centred in an area of this size.
SDL_Rect SdlPictureRect(int width, int height);

// A point of the area as the mouse driver takes it: the emulated screen's pixel
// under the point (of a screen of screenWidth x screenHeight shown in picture),
// as a fraction 0 (the first pixel) .. 1 (the last); outside the picture the
// nearest edge.
void SdlPointerFraction(const SDL_Rect& picture, int screenWidth, int screenHeight, int x, int y, double& fx,
                        double& fy);

// The other way: the point of the area at the centre of the screen pixel at
// (fx, fy), fractions as above, rounded to the nearest pixel.
void SdlPointerPlace(const SDL_Rect& picture, int screenWidth, int screenHeight, double fx, double fy, int& x, int& y);
