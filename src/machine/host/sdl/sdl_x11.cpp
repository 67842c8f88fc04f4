// The X display behind SDL's window, asked through Xlib where SDL has no answer.
#include "machine/host/sdl/sdl_x11.h"

#if LUMAPLOT_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The window's X display and window; false when it is no X11 window.
bool X11Of(SDL_Window* window, Display*& display, ::Window& xwindow) {
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return display != nullptr;
}

// What the X library writes on the standard error stream while `open` runs
// (its reasons for a refused connection go only there), without the line end.
template <typename F>
std::string Said(F open) {
  std::fflush(stderr);
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    open();
    return std::string();
  }
  const int saved = dup(STDERR_FILENO);
  if (saved >= 0) dup2(ends[1], STDERR_FILENO);
  close(ends[1]);
  open();
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  std::string said;
  char buffer[1024];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  close(ends[0]);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' ')) said.pop_back();
  return said;
}

}  // namespace

std::string SdlX11Refusal() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || name[0] == '\0') return std::string();
  Display* display = nullptr;
  const std::string said = Said([&] { display = XOpenDisplay(nullptr); });
  if (display != nullptr) {
    XCloseDisplay(display);
    return std::string();
  }
  const std::string where = std::string("the X display ") + name;
  return said.empty() ? where + " does not answer" : where + " refused the connection: " + said;
}

bool SdlX11FullScreenRefused(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return false;
  // The window manager lists what it supports on the root window (EWMH).
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
  if (supported == None || fullScreen == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool granted = false;
  if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr && type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !granted; ++i) granted = atoms[i] == fullScreen;
  }
  if (data != nullptr) XFree(data);
  return !granted;
}

void SdlX11SetIcons(SDL_Window* window, const std::vector<SdlIconImage>& icons) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return;
  // Each picture as width, height, then its pixels, all as 32-bit values in
  // the C type long that Xlib takes for a property of format 32.
  std::vector<unsigned long> data;
  for (const SdlIconImage& icon : icons) {
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.pixels.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height)) {
      continue;
    }
    data.push_back(static_cast<unsigned long>(icon.width));
    data.push_back(static_cast<unsigned long>(icon.height));
    data.insert(data.end(), icon.pixels.begin(), icon.pixels.end());
  }
  if (data.empty()) return;
  const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
  XChangeProperty(display, xwindow, property, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  XFlush(display);
}

#else

std::string SdlX11Refusal() { return std::string(); }
bool SdlX11FullScreenRefused(SDL_Window*) { return false; }
void SdlX11SetIcons(SDL_Window*, const std::vector<SdlIconImage>&) {}

#endif
