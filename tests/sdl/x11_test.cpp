// The window host on a real X server without a window manager (Xvfb, started
// by xvfb_run.sh): full screen that is not granted, the system pointer moved
// only inside the window and its move never reported, the icon's sizes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "identity.h"
#include "machine/bgi/graphics.h"
#include "machine/console/console.h"
#include "machine/host/host.h"
#include "machine/host/sdl/sdl_host.h"
#include "machine/mousedrv/mousedrv.h"
#include "sdl_events.h"

namespace {

class X11Window : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "these tests run on an X server (xvfb_run.sh)";
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlHostStart(LumaplotMachine());
    ASSERT_TRUE(Host().openScreen(640, 350));
    Settle();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(SdlWindow(), &info), SDL_TRUE) << SDL_GetError();
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    display = info.info.x11.display;
    window = info.info.x11.window;
  }
  void TearDown() override {
    HostSetScreen(nullptr);
    if (SdlWindow() != nullptr) Host().closeScreen();
  }

  // The program waits for input a while: the host pumps what the server sent.
  static void Settle() {
    for (int i = 0; i < 10; ++i) {
      ConKeyWaiting();
      SDL_Delay(10);
    }
  }
  // The system pointer put on the screen, as the user moves it.
  void PointerTo(int x, int y) {
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XSync(display, False);
    Settle();
  }
  void Pointer(int& x, int& y) {
    ::Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
  }
  // The window's place and size as the server has it.
  void Geometry(int& x, int& y, unsigned& w, unsigned& h) {
    ::Window root = 0, child = 0;
    unsigned border = 0, depth = 0;
    int gx = 0, gy = 0;
    XGetGeometry(display, window, &root, &gx, &gy, &w, &h, &border, &depth);
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
  }

  Display* display = nullptr;
  ::Window window = 0;
};

TEST_F(X11Window, AltReturnWithoutAWindowManagerStaysWindowedShowingThePicture) {
  std::vector<std::uint8_t> pixels(640 * 350, 3);
  const HostRgb palette[16] = {{0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170}};
  const HostScreen screen{640, 350, pixels.data(), palette, 16};
  HostSetScreen(&screen);
  SDL_SetWindowSize(SdlWindow(), 800, 600);
  Settle();
  SDL_Event e = KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  e.key.windowID = SDL_GetWindowID(SdlWindow());
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  Settle();
  EXPECT_EQ(SDL_GetWindowFlags(SdlWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_FALSE(ConKeyPending());
  int x = 0, y = 0;
  unsigned w = 0, h = 0;
  Geometry(x, y, w, h);
  EXPECT_EQ(w, 800u);
  EXPECT_EQ(h, 600u);
  // What is drawn is drawn for that window: all of the picture, no quarter of it.
  std::vector<HostRgb> shown;
  int sw = 0, sh = 0;
  ASSERT_TRUE(SdlReadBack(shown, sw, sh));
  EXPECT_EQ(sw, 800);
  EXPECT_EQ(sh, 600);
  EXPECT_EQ(shown[static_cast<std::size_t>(300 * 800 + 400)], palette[3]);
  EXPECT_EQ(shown[static_cast<std::size_t>(599 * 800 + 799)], palette[3]);
  // The title says so for a moment.
  EXPECT_EQ(std::string(SDL_GetWindowTitle(SdlWindow())), "Lumaplot - full screen is not available here");
}

TEST_F(X11Window, ThePointerElsewhereOnTheDesktopStaysWhereTheUserLeftIt) {
  PointerTo(3, 4);
  int x = 0, y = 0;
  unsigned w = 0, h = 0;
  Geometry(x, y, w, h);
  ASSERT_TRUE(x > 3 || y > 4) << "the window covers the place the pointer is put";
  SetDriverPosition(320, 100);
  Settle();
  int px = 0, py = 0;
  Pointer(px, py);
  EXPECT_EQ(px, 3);
  EXPECT_EQ(py, 4);
  EXPECT_EQ(MouseDrvState().x, 320);
  EXPECT_EQ(MouseDrvState().y, 100);
}

TEST_F(X11Window, ThePointerInsideFollowsTheProgramAndItsMoveIsNotReported) {
  // A range finer than the screen's pixels: a position read back from where the
  // pointer stands would not be the one the program set.
  SetDriverLimits(1000, 1000);
  int x = 0, y = 0;
  unsigned w = 0, h = 0;
  Geometry(x, y, w, h);
  PointerTo(x + 10, y + 10);  // the user's pointer in the window: that is a movement
  EXPECT_LT(MouseDrvState().x, 50);
  // The program centres the arrow: the pointer goes there, and the driver stays
  // exactly where the program put it; also after a movement the user made just
  // before, not yet taken in, which is older than the program's position.
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    if (round == 3) {
      XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x + 30, y + 40);
      XSync(display, False);
    }
    SetDriverPosition(500, 500);
    Settle();
    EXPECT_EQ(MouseDrvState().x, 500);
    EXPECT_EQ(MouseDrvState().y, 500);
    int px = 0, py = 0;
    Pointer(px, py);
    EXPECT_NEAR(px, x + static_cast<int>(w) / 2, 2);
    EXPECT_NEAR(py, y + static_cast<int>(h) / 2, 2);
  }
  // The user's next movement goes on from there: straight down, the column
  // stays the program's.
  int px = 0, py = 0;
  Pointer(px, py);
  PointerTo(px, py + static_cast<int>(h) / 4);
  EXPECT_EQ(MouseDrvState().x, 500);
  EXPECT_NEAR(MouseDrvState().y, 750, 5);
}

TEST_F(X11Window, TheIconComesAtThreeSizes) {
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", True);
  ASSERT_NE(icon, static_cast<Atom>(None));
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(display, window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data),
            Success);
  ASSERT_NE(data, nullptr);
  const auto* values = reinterpret_cast<const unsigned long*>(data);
  std::vector<std::string> sizes;
  for (unsigned long i = 0; i + 2 <= count;) {
    const unsigned long width = values[i], height = values[i + 1];
    sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
    if (width == 32 && height == 32) {
      // The top-left corner is the frame's colour (cyan) and opaque.
      EXPECT_EQ(values[i + 2] & 0xFFFFFFFFul, 0xFF00AAAAul);
    }
    i += 2 + width * height;
  }
  XFree(data);
  EXPECT_EQ(sizes, (std::vector<std::string>{"32x32", "64x64", "128x128"}));
}

}  // namespace
