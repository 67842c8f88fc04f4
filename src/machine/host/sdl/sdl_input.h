// The window's input as the PC sees it: keyboard events translated into PC keys,
// and the place of the shown picture in the window (a 4:3 screen, letterboxed),
// which the mouse is measured against.
//
// Characters come from SDL's text input, so that shifted keys and keyboard layouts
// give what is printed on them; key-down events give the rest. A key that makes
// its own PC key from its key-down (a keypad digit, an Alt combination) swallows
// the text event that may follow it, so it never arrives twice.
//
// Offers: SdlPcKey, SdlKeyboard, SdlTranslateKeyboard, SdlPastedKeys, SdlPictureRect,
// SdlPointerFraction, SdlPointerPlace.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

struct SdlPcKey {
  std::uint8_t ascii, scan;  // ascii 0: an extended key with this scan code
  bool operator==(const SdlPcKey&) const = default;
};

// What the translation remembers from one event to the next.
struct SdlKeyboard {
  bool swallowText = false;  // the next text event belongs to a key already delivered
};

struct SdlKeyInput {
  std::vector<SdlPcKey> keys;
  bool screenshot = false;  // F12
  bool fullScreen = false;  // Alt-Return: full screen, or back to the window
  bool paste = false;       // Shift-Insert, Ctrl-V: type the clipboard's text
  bool copy = false;        // Ctrl-Insert: put the host's text to copy on the clipboard
};

// Adds to `out` what a keyboard event (key down, key up, text input) gives; other
// events give nothing.
void SdlTranslateKeyboard(SdlKeyboard& state, const SDL_Event& event, SdlKeyInput& out);

// The most keys one paste types: past this many a long text copied by mistake
// would keep the program busy refusing characters.
constexpr std::size_t SdlPasteLimit = 1024;

// Adds the keys that typing `text` gives, up to SdlPasteLimit of them: its
// printable ASCII characters as they are, each character beyond ASCII as '?'
// (the text is then refused, not silently changed); line ends, tabs and other
// control characters are skipped.
void SdlPastedKeys(const char* text, SdlKeyInput& out);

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
