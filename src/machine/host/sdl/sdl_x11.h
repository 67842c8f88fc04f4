// What SDL does not tell of an X display: why it refused a connection, whether
// its window manager gives a window the full screen, and window icons at more
// than one size. Without X11 (another platform, or no X11 development files
// at build time) there is nothing to tell: no reason, nothing refused, the
// icon SDL set stays.
//
// Offers: SdlX11Refusal, SdlX11FullScreenRefused, SdlIconImage, SdlX11SetIcons.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

// Why no connection to the display that DISPLAY names can be made: what the X
// library says (such as an authorization refused), or that nothing answers
// there. Empty when DISPLAY is not set or a connection can be made.
std::string SdlX11Refusal();

// True when the window is on an X display where no window manager grants full
// screen (_NET_WM_STATE_FULLSCREEN): there, asking for it would leave the
// window at its size while SDL draws for the whole screen.
bool SdlX11FullScreenRefused(SDL_Window* window);

// One picture of the window's icon: width x height pixels, 0xAARRGGBB.
struct SdlIconImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};
// Gives an X window all these pictures of its icon (_NET_WM_ICON), so that the
// window manager takes the size it shows, not one scaled.
void SdlX11SetIcons(SDL_Window* window, const std::vector<SdlIconImage>& icons);
