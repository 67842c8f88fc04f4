// The window host under SDL's offscreen video driver: what the window shows, the
// keys and mouse it delivers, its close button, F12, and a machine without a
// display or without sound.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sdl_events.h"
#include "identity.h"
#include "harness/harness.h"
#include "machine/bgi_support.h"
#include "machine/bgi/graphics.h"
#include "machine/console/console.h"
#include "machine/dos/dos.h"
#include "machine/host/host.h"
#include "machine/host/sdl/sdl_host.h"
#include "machine/host/sdl/sdl_input.h"
#include "machine/host/sdl/sdl_picture.h"
#include "machine/host/sdl/sdl_speaker.h"
#include "machine/mousedrv/mousedrv.h"

namespace fs = std::filesystem;

namespace {

// SDL's offscreen video and dummy audio, drawn by its software renderer (which
// leaves the graphics drivers of the machine unloaded).
void UseOffscreenDrivers() {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::setenv("SDL_RENDER_DRIVER", "software", 0);
  ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    UseOffscreenDrivers();
    SdlHostStart(Config());
  }
  // The machine the window shows: Lumaplot's.
  virtual MachineConfig Config() const { return LumaplotMachine(); }
  void TearDown() override {
    HostSetScreen(nullptr);
    if (SdlWindow() != nullptr) Host().closeScreen();
  }

  static void Resize(int w, int h) {
    SDL_SetWindowSize(SdlWindow(), w, h);
    ConKeyWaiting();  // the program waits for input: the host pumps its events
  }

  static void Push(SDL_Event e) {
    if (SdlWindow() != nullptr) e.key.windowID = SDL_GetWindowID(SdlWindow());
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
};



SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event Button(Uint8 button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Closed() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(SdlWindow());
  return e;
}

bool SameColour(const HostRgb& a, const HostRgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

std::string Rgb(const HostRgb& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// A picture whose neighbouring pixels all differ, through a palette of 16
// distinct colours none of which is the black of the bars.
struct Fixture {
  static constexpr int W = 640, H = 350;
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(W * H);
  HostRgb palette[16];
  HostScreen screen;
  Fixture() {
    for (int i = 0; i < 16; ++i) {
      palette[i] = HostRgb{static_cast<std::uint8_t>(255 - i * 15), static_cast<std::uint8_t>(20 + i * 13),
                           static_cast<std::uint8_t>((i * 77) % 200 + 40)};
    }
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) pixels[static_cast<std::size_t>(y * W + x)] = static_cast<std::uint8_t>((x + 5 * y) % 16);
    }
    screen = HostScreen{W, H, pixels.data(), palette, 16};
  }
  HostRgb At(int x, int y) const { return palette[pixels[static_cast<std::size_t>(y * W + x)]]; }
};

// Checks the window's pixels against the picture shown in `dest`: every pixel's
// cell centre has its colour, no other colour appears inside, and the bars are black.
void ExpectShown(const Fixture& f, const std::vector<HostRgb>& out, int ow, int oh, SDL_Rect dest) {
  const HostRgb black{0, 0, 0};
  int wrong = 0;
  auto at = [&](int x, int y) { return out[static_cast<std::size_t>(y * ow + x)]; };
  for (int y = 0; y < f.H && wrong < 5; ++y) {
    for (int x = 0; x < f.W && wrong < 5; ++x) {
      const int ox = dest.x + static_cast<int>((x + 0.5) * dest.w / f.W);
      const int oy = dest.y + static_cast<int>((y + 0.5) * dest.h / f.H);
      if (!SameColour(at(ox, oy), f.At(x, y))) {
        ADD_FAILURE() << "pixel " << x << "," << y << " shows at " << ox << "," << oy << " as " << Rgb(at(ox, oy))
                      << ", not " << Rgb(f.At(x, y));
        ++wrong;
      }
    }
  }
  for (int oy = 0; oy < oh && wrong < 10; ++oy) {
    for (int ox = 0; ox < ow && wrong < 10; ++ox) {
      const bool inside = ox >= dest.x && ox < dest.x + dest.w && oy >= dest.y && oy < dest.y + dest.h;
      if (!inside) {
        if (!SameColour(at(ox, oy), black)) {
          ADD_FAILURE() << "the bar at " << ox << "," << oy << " is " << Rgb(at(ox, oy));
          ++wrong;
        }
        continue;
      }
      // The source pixel under this one, give or take one where the scaling rounds.
      const int sx = static_cast<int>((ox - dest.x + 0.5) * f.W / dest.w);
      const int sy = static_cast<int>((oy - dest.y + 0.5) * f.H / dest.h);
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy) {
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int px = sx + dx, py = sy + dy;
          if (px >= 0 && px < f.W && py >= 0 && py < f.H && SameColour(at(ox, oy), f.At(px, py))) found = true;
        }
      }
      if (!found) {
        ADD_FAILURE() << "window pixel " << ox << "," << oy << " is " << Rgb(at(ox, oy))
                      << ", no colour of the picture near " << sx << "," << sy;
        ++wrong;
      }
    }
  }
}

TEST_F(Window, ShowsExactlyTheFramebufferThroughThePaletteLetterboxedAtEverySize) {
  ASSERT_TRUE(Host().openScreen(Fixture::W, Fixture::H));
  ASSERT_NE(SdlWindow(), nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(SdlWindow()), "Lumaplot");
  EXPECT_NE(SDL_GetWindowFlags(SdlWindow()) & SDL_WINDOW_RESIZABLE, 0u);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

  const Fixture f;
  HostSetScreen(&f.screen);
  ConKeyWaiting();  // waiting for input presents the changed picture

  struct Case {
    int w, h;
    SDL_Rect dest;
  };
  const Case cases[] = {
      {800, 600, {0, 0, 800, 600}},
      {1000, 600, {100, 0, 800, 600}},
      {700, 800, {0, 137, 700, 525}},
      {1600, 1200, {0, 0, 1600, 1200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Resize(c.w, c.h);  // shown again on resizing, without a new picture from the program
    std::vector<HostRgb> out;
    int ow = 0, oh = 0;
    ASSERT_TRUE(SdlReadBack(out, ow, oh)) << SDL_GetError();
    ASSERT_EQ(ow, c.w);
    ASSERT_EQ(oh, c.h);
    ExpectShown(f, out, ow, oh, c.dest);
  }
}

TEST_F(Window, AChangedPictureIsShownWhenTheProgramNextWaits) {
  ASSERT_TRUE(Host().openScreen(Fixture::W, Fixture::H));
  Resize(800, 600);
  Fixture f;
  HostSetScreen(&f.screen);
  ConKeyWaiting();
  for (auto& p : f.pixels) p = static_cast<std::uint8_t>((p + 3) % 16);
  HostMarkWritten(0, Fixture::H);
  ConKeyWaiting();
  std::vector<HostRgb> out;
  int ow = 0, oh = 0;
  ASSERT_TRUE(SdlReadBack(out, ow, oh));
  ExpectShown(f, out, ow, oh, SDL_Rect{0, 0, 800, 600});
  // Changes in a few rows only (the first, the last, and a band in the middle):
  // those rows are sent again, and the rest stays as it was.
  for (int y : {0, 1, 170, 171, 172, 349}) {
    for (int x = 0; x < Fixture::W; ++x) {
      std::uint8_t& p = f.pixels[static_cast<std::size_t>(y * Fixture::W + x)];
      p = static_cast<std::uint8_t>((p + 7) % 16);
    }
    HostMarkWritten(y, y + 1);
    ConKeyWaiting();
  }
  ASSERT_TRUE(SdlReadBack(out, ow, oh));
  ExpectShown(f, out, ow, oh, SDL_Rect{0, 0, 800, 600});
}

TEST_F(Window, TheFirstWindowHoldsEachAdaptersPictureAtLeastAtItsOwnSize) {
  for (const BgiModeCase& a : BgiModeCases()) {
    SCOPED_TRACE(a.name);
    ASSERT_NO_FATAL_FAILURE(BgiOpenMode(a.driver, a.mode));
    SDL_Rect desktop{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &desktop), 0) << SDL_GetError();
    int w = 0, h = 0;
    SDL_GetWindowSize(SdlWindow(), &w, &h);
    EXPECT_GE(w, a.width);
    EXPECT_GE(h, a.height);
    EXPECT_EQ(w * 3, h * 4);
    EXPECT_LE(w, desktop.w);
    EXPECT_LE(h, desktop.h);
    // Every column and row of the picture has a window pixel of its own.
    ConKeyWaiting();
    std::vector<HostRgb> out;
    int ow = 0, oh = 0;
    ASSERT_TRUE(SdlReadBack(out, ow, oh));
    EXPECT_EQ(ow, w);
    EXPECT_EQ(oh, h);
    closegraph();
  }
}

TEST_F(Window, AWindowSmallerThanThePictureStillShowsEveryOnePixelStroke) {
  ASSERT_TRUE(Host().openScreen(720, 348));
  // Hercules-like text: white one-pixel columns on black, every other column.
  std::vector<std::uint8_t> pixels(720 * 348, 0);
  for (int y = 100; y < 200; ++y) {
    for (int x = 0; x < 720; x += 2) pixels[static_cast<std::size_t>(y * 720 + x)] = 1;
  }
  const HostRgb palette[2] = {{0, 0, 0}, {255, 255, 255}};
  const HostScreen screen{720, 348, pixels.data(), palette, 2};
  HostSetScreen(&screen);
  Resize(640, 480);
  std::vector<HostRgb> out;
  int ow = 0, oh = 0;
  ASSERT_TRUE(SdlReadBack(out, ow, oh));
  ASSERT_EQ(ow, 640);
  const int row = 150 * 480 / 348;
  for (int x = 0; x < 720; x += 2) {
    const int wx0 = x * 640 / 720, wx1 = ((x + 1) * 640 - 1) / 720;
    int best = 0;
    for (int wx = wx0; wx <= wx1; ++wx) best = std::max(best, static_cast<int>(out[static_cast<std::size_t>(row * ow + wx)].r));
    EXPECT_GE(best, 90) << "the stroke at column " << x;
  }
  HostSetScreen(nullptr);
}


TEST_F(Window, ThePointerFollowsThePositionTheProgramSetsAndMovesOnFromThere) {
  ASSERT_NO_FATAL_FAILURE(BgiOpenMode(VGA, VGAMED));
  Resize(800, 600);  // 1.25 window pixels per screen column, 600 / 350 per row
  SetDriverLimits(1000, 1000);  // the program's range for this adapter
  SDL_WarpMouseInWindow(SdlWindow(), 10, 10);  // the user's pointer is inside the window
  ConKeyWaiting();
  struct Case {
    int x, y;          // the driver's position the program sets
    int pixelX, pixelY;  // the screen pixel it stands for
  };
  const Case cases[] = {{500, 500, 320, 175}, {0, 0, 0, 0}, {1000, 1000, 639, 349}, {123, 877, 79, 306}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    SetDriverPosition(c.x, c.y);
    int wx = -1, wy = -1;
    SDL_GetMouseState(&wx, &wy);
    EXPECT_EQ(wx * 640 / 800, c.pixelX) << "the system pointer at " << wx << "," << wy;
    EXPECT_EQ(wy * 350 / 600, c.pixelY) << "the system pointer at " << wx << "," << wy;
    // The movement the warp itself reports, and a click where the pointer now is,
    // leave the driver where the program put it.
    Push(Motion(wx, wy));
    Push(Button(SDL_BUTTON_LEFT, true, wx, wy));
    ConKeyWaiting();
    EXPECT_EQ(MouseDrvState().x, c.x);
    EXPECT_EQ(MouseDrvState().y, c.y);
    Push(Button(SDL_BUTTON_LEFT, false, wx, wy));
    ConKeyWaiting();
    EXPECT_EQ(MouseDrvState().x, c.x);
    EXPECT_EQ(MouseDrvState().buttons, 0);
  }
  // A movement of one screen pixel goes on from the set position, not from where
  // the pointer was before.
  Push(Motion(10, 10));
  ConKeyWaiting();
  SetDriverPosition(500, 500);
  int wx = -1, wy = -1;
  SDL_GetMouseState(&wx, &wy);
  Push(Motion(wx + 1, wy));  // one window pixel right: the next screen column
  ConKeyWaiting();
  EXPECT_EQ(MouseDrvState().x, 502);  // column 321 of 0..639 in 0..1000
  EXPECT_EQ(MouseDrvState().y, 500);  // the row as the program set it
  Push(Motion(wx + 1, wy + 4));       // and two rows down
  ConKeyWaiting();
  EXPECT_EQ(MouseDrvState().x, 502);
  EXPECT_EQ(MouseDrvState().y, 507);  // row 177 of 0..349
}

SDL_Event AltReturn(Uint16 alt) { return KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, alt); }

TEST_F(Window, AltReturnSwitchesToFullScreenAndBackWithoutAKey) {
  ASSERT_TRUE(Host().openScreen(Fixture::W, Fixture::H));
  const Fixture f;
  HostSetScreen(&f.screen);
  Resize(800, 600);  // a size of the user's own
  SDL_Rect desktop{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &desktop), 0);
  ASSERT_NE(desktop.w, 800) << "the test needs a desktop of another size than the window";
  std::vector<HostRgb> out;
  int ow = 0, oh = 0;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Push(AltReturn(KMOD_LALT));
    ConKeyWaiting();
    EXPECT_NE(SDL_GetWindowFlags(SdlWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_FALSE(ConKeyPending());
    // The picture fills the screen, letterboxed, without a new picture from the program.
    ASSERT_TRUE(SdlReadBack(out, ow, oh));
    ASSERT_EQ(ow, desktop.w);
    ASSERT_EQ(oh, desktop.h);
    ExpectShown(f, out, ow, oh, SdlPictureRect(ow, oh));

    // Back in the window, at the size it had: nothing (the offscreen driver, X
    // without a window manager) reports that size again when the mode changes.
    Push(AltReturn(KMOD_RALT));
    ConKeyWaiting();
    EXPECT_EQ(SDL_GetWindowFlags(SdlWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
    int w = 0, h = 0;
    SDL_GetWindowSize(SdlWindow(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    ASSERT_TRUE(SdlReadBack(out, ow, oh));
    ASSERT_EQ(ow, 800);
    ASSERT_EQ(oh, 600);
    ExpectShown(f, out, ow, oh, SdlPictureRect(ow, oh));
    EXPECT_FALSE(ConKeyPending());
  }
  // The pointer is read in the window's picture again: its centre is the middle
  // of the driver's first range, 0..639 by 0..199.
  Push(Motion(400, 300));
  ConKeyWaiting();
  EXPECT_EQ(MouseDrvState().x, 320);
  EXPECT_EQ(MouseDrvState().y, 100);
  // The window still delivers keys and pastes.
  ASSERT_EQ(SDL_SetClipboardText("x^2"), 0) << SDL_GetError();
  Push(KeyDown(SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LSHIFT));
  std::string typed;
  while (ConKeyWaiting()) typed += static_cast<char>(ConReadKey());
  EXPECT_EQ(typed, "x^2");
}

TEST_F(Window, ShiftInsertAndCtrlVTypeTheClipboardAsKeys) {
  ASSERT_NO_FATAL_FAILURE(BgiOpenMode(VGA, VGAMED));
  ASSERT_EQ(SDL_SetClipboardText("sin(x)\xc2\xb2\t+1\n"), 0) << SDL_GetError();
  Push(KeyDown(SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LSHIFT));
  Push(KeyDown(SDLK_a, SDL_SCANCODE_A));  // typed after the paste: it comes after it
  Push(TextEvent("a"));
  std::string typed;
  while (ConKeyWaiting()) typed += static_cast<char>(ConReadKey());
  EXPECT_EQ(typed, "sin(x)?+1a");  // the square a mark the parser refuses, not dropped
  ASSERT_EQ(SDL_SetClipboardText("x^2"), 0);
  Push(KeyDown(SDLK_v, SDL_SCANCODE_V, KMOD_RCTRL));
  typed.clear();
  while (ConKeyWaiting()) typed += static_cast<char>(ConReadKey());
  EXPECT_EQ(typed, "x^2");
  ASSERT_EQ(SDL_SetClipboardText(""), 0);
  Push(KeyDown(SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL));
  EXPECT_FALSE(ConKeyWaiting());
}

TEST_F(Window, KeysArriveAsThePcGivesThem) {
  ASSERT_TRUE(Host().openScreen(640, 350));
  Push(KeyDown(SDLK_UP, SDL_SCANCODE_UP));
  Push(KeyDown(SDLK_a, SDL_SCANCODE_A));
  Push(TextEvent("a"));
  Push(KeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN));
  Push(KeyDown(SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NUM));
  Push(TextEvent("4"));
  Push(KeyDown(SDLK_q, SDL_SCANCODE_Q, KMOD_LALT));
  Push(TextEvent("q"));
  const int want[] = {0, 72, 'a', 13, '4', 0, 16};
  for (int w : want) EXPECT_EQ(ConReadKey(), w);
  EXPECT_FALSE(ConKeyWaiting());
}

TEST_F(Window, ThePointerInThePictureIsTheDriversPositionWithItsButtons) {
  ASSERT_TRUE(Host().openScreen(640, 350));
  Resize(1000, 600);  // the picture spans x 100..899
  struct Case {
    int x, y, wantX, wantY;
  };
  // The driver's range before a program sets its limits: 0..639 by 0..199.
  const Case cases[] = {
      {100, 0, 0, 0}, {899, 599, 639, 199}, {500, 300, 320, 100}, {20, 300, 0, 100}, {990, 10, 639, 3},
  };
  for (const Case& c : cases) {
    Push(Motion(c.x, c.y));
    ConKeyWaiting();
    EXPECT_EQ(MouseDrvState().x, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(MouseDrvState().y, c.wantY) << c.x << "," << c.y;
  }
  Push(Button(SDL_BUTTON_LEFT, true, 500, 300));
  ConKeyWaiting();
  EXPECT_EQ(MouseDrvState().buttons, 1);
  EXPECT_EQ(MouseDrvState().x, 320);
  Push(Button(SDL_BUTTON_RIGHT, true, 500, 300));
  ConKeyWaiting();
  EXPECT_EQ(MouseDrvState().buttons, 3);
  Push(Button(SDL_BUTTON_MIDDLE, true, 500, 300));
  Push(Button(SDL_BUTTON_LEFT, false, 500, 300));
  ConKeyWaiting();
  EXPECT_EQ(MouseDrvState().buttons, 2);
}

TEST_F(Window, MovementsOfOnePumpReachTheDriverAsOneEvent) {
  ASSERT_TRUE(Host().openScreen(640, 350));
  Resize(800, 600);
  DosDisable();  // the driver holds what the host delivers, so it can be counted
  Push(Motion(10, 10));
  Push(Motion(20, 20));
  Push(Motion(30, 30));
  Push(Button(SDL_BUTTON_LEFT, true, 40, 40));
  Push(Motion(50, 50));
  Push(Motion(400, 300));
  ConKeyWaiting();
  EXPECT_EQ(MouseDrvState().heldEvents, 2);  // the press, where it happened, then where the pointer ended
  DosEnable();
  EXPECT_EQ(MouseDrvState().x, 320);
  EXPECT_EQ(MouseDrvState().y, 100);
  EXPECT_EQ(MouseDrvState().buttons, 1);
}

bool BreakSeen = false;
void NoteBreak() { BreakSeen = true; }

TEST_F(Window, ClosingTheWindowIsABreak) {
  ASSERT_TRUE(Host().openScreen(640, 350));
  BreakSeen = false;
  DosSetBreakHandler(NoteBreak);
  ConKeyWaiting();
  EXPECT_FALSE(BreakSeen);
  Push(Closed());
  ConKeyWaiting();
  EXPECT_TRUE(BreakSeen);
  BreakSeen = false;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  ConKeyWaiting();
  EXPECT_TRUE(BreakSeen);
}

using WindowDeathTest = Window;

bool OpenVga() {
  registerbgidriver(BgiEgaVgaDriver);
  int driver = VGA;
  int mode = VGAMED;
  initgraph(&driver, &mode, "");
  return graphresult() == grOk;
}

[[noreturn]] void CloseWhileWaitingForAKey() {
  if (!OpenVga()) std::_Exit(3);
  SDL_Event e = Closed();
  SDL_PushEvent(&e);
  ConReadKey();  // never returns: the break ends the process
  std::_Exit(4);
}

TEST_F(WindowDeathTest, ClosingTheWindowEndsAWaitingProgramWithStatus0) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CloseWhileWaitingForAKey(), ::testing::ExitedWithCode(0), "");
}

// driver: the SDL_VIDEODRIVER of the run, null for none (SDL then tries every
// driver it has, down to the ones that show nothing).
[[noreturn]] void OpenWithoutADisplay(const char* driver) {
  if (driver != nullptr) {
    ::setenv("SDL_VIDEODRIVER", driver, 1);
  } else {
    ::unsetenv("SDL_VIDEODRIVER");
  }
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  SdlHostStart(LumaplotMachine());
  registerbgidriver(BgiEgaVgaDriver);
  int driverNumber = VGA;
  int mode = VGAMED;
  initgraph(&driverNumber, &mode, "");
  const int result = graphresult();
  std::fprintf(stderr, "result %d: %s\n", result, grapherrormsg(result));
  std::_Exit(result == grNoDisplay && SdlWindow() == nullptr ? 0 : 1);
}

TEST_F(WindowDeathTest, WithoutADisplayGraphicsFailToOpen) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(OpenWithoutADisplay("x11"), ::testing::ExitedWithCode(0), "no window can be opened.*result -19: ");
  EXPECT_EXIT(OpenWithoutADisplay(nullptr), ::testing::ExitedWithCode(0), "no window can be opened.*result -19: ");
}

[[noreturn]] void BeepWithoutSound() {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SdlHostStart(LumaplotMachine());
  ConSound(440);
  ConDelay(5);
  ConNoSound();
  if (!OpenVga()) std::_Exit(2);
  ConSound(1000);
  std::_Exit(SdlSpeakerHasDevice() || SdlSpeakerPlaying() != 0 ? 1 : 0);
}

TEST_F(WindowDeathTest, WithoutSoundTheSpeakerIsSilentAndNothingFails) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(BeepWithoutSound(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Window, TheSpeakerPlaysWhileOnAndLetsTheDeviceGoAfterAQuietWhile) {
  ConSound(440);
  ASSERT_TRUE(SdlSpeakerHasDevice());  // the dummy driver is a device
  EXPECT_EQ(SdlSpeakerPlaying(), 440);
  ConSound(2000);
  EXPECT_EQ(SdlSpeakerPlaying(), 2000);
  const auto now = std::chrono::steady_clock::now();
  SdlSpeakerRest(now + std::chrono::seconds(10));
  EXPECT_TRUE(SdlSpeakerHasDevice()) << "a sounding speaker keeps its device";
  ConNoSound();
  EXPECT_EQ(SdlSpeakerPlaying(), 0);
  SdlSpeakerRest(std::chrono::steady_clock::now());
  EXPECT_TRUE(SdlSpeakerHasDevice()) << "a speaker just gone quiet keeps its device";
  SdlSpeakerRest(std::chrono::steady_clock::now() + std::chrono::seconds(3));
  EXPECT_FALSE(SdlSpeakerHasDevice());
  ConSound(500);
  EXPECT_TRUE(SdlSpeakerHasDevice());
  EXPECT_EQ(SdlSpeakerPlaying(), 500);
  ConNoSound();
}

TEST(Speaker, ASquareWaveAtTheTonesFrequency) {
  struct Case {
    int hz, rate;
  };
  const Case cases[] = {{440, 44100}, {1000, 48000}, {2000, 22050}, {500, 44100}};
  for (const Case& c : cases) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(c.rate));  // one second
    double phase = 0.0;
    SdlSquareWave(c.hz, c.rate, s.data(), static_cast<int>(s.size()), phase);
    int changes = 0, high = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      ASSERT_TRUE(s[i] == s[0] || s[i] == -s[0]) << "sample " << i << " of " << c.hz << " Hz";
      if (s[i] > 0) ++high;
      if (i > 0 && s[i] != s[i - 1]) ++changes;
    }
    EXPECT_NE(s[0], 0);
    EXPECT_NEAR(changes, 2 * c.hz, 2) << c.hz << " Hz";
    EXPECT_NEAR(high, c.rate / 2, c.rate / 100) << c.hz << " Hz";  // half the time up
  }
  std::vector<std::int16_t> quiet(100, 1);
  double phase = 0.3;
  SdlSquareWave(0, 44100, quiet.data(), 100, phase);
  for (std::int16_t v : quiet) EXPECT_EQ(v, 0);
}

// ---- F12 and the headless picture

// A known picture: both window frames, a text line, colours, and an arrow put
// twice with exclusive-or (which leaves the screen as it was) and once more.
void DrawKnownPicture() {
  setcolor(MAGENTA);
  for (int i = 0; i < 3; ++i) {
    line(10 - i, 10 - i, 400 + i, 10 - i);
    line(400 + i, 10 - i, 400 + i, 340 + i);
    line(400 + i, 340 + i, 10 - i, 340 + i);
    line(10 - i, 340 + i, 10 - i, 10 - i);
  }
  setcolor(CYAN);
  line(420, 10, 630, 10);
  line(630, 10, 630, 340);
  line(630, 340, 420, 340);
  line(420, 340, 420, 10);
  setcolor(YELLOW);
  outtextxy(430, 30, "Function Drawing");
  setcolor(WHITE);
  line(0, 0, 24, 24);
  for (int i = 1; i <= 7; ++i) line(0, 0, 8, 8 + i);
  std::vector<unsigned char> arrow(imagesize(0, 0, 24, 24));
  getimage(0, 0, 24, 24, arrow.data());
  putimage(200, 100, arrow.data(), XOR_PUT);
  putimage(200, 100, arrow.data(), XOR_PUT);
  putimage(300, 200, arrow.data(), XOR_PUT);
  setcolor(RED);
  line(20, 300, 390, 40);
}

int OpenAndDraw() {
  if (!OpenVga()) return 1;
  DrawKnownPicture();
  return 0;
}

struct Decoded {
  int width = 0, height = 0;
  std::vector<HostRgb> rgb;
};

Decoded ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Decoded d;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return d;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) return d;
  d.width = static_cast<int>(image.width);
  d.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) d.rgb.push_back(HostRgb{bytes[i], bytes[i + 1], bytes[i + 2]});
  return d;
}

class InTempDir : public Window {
 protected:
  void SetUp() override {
    Window::SetUp();
    old = fs::current_path();
    dir = fs::temp_directory_path() / ("lumaplot-sdl-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override {
    closegraph();
    Window::TearDown();
    fs::current_path(old);
    fs::remove_all(dir);
  }
  fs::path old, dir;
};

TEST_F(InTempDir, F12SavesTheHeadlessPictureAndTheWindowShowsIt) {
  ASSERT_EQ(OpenAndDraw(), 0);
  Resize(800, 600);
  ConKeyWaiting();

  ::testing::internal::CaptureStderr();
  Push(KeyDown(SDLK_F12, SDL_SCANCODE_F12));
  ConKeyWaiting();
  Push(KeyDown(SDLK_F12, SDL_SCANCODE_F12));
  ConKeyWaiting();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ConKeyPending());  // F12 is no key for the program
  const fs::path first = dir / "lumaplot-001.png", second = dir / "lumaplot-002.png";
  EXPECT_NE(said.find(first.string()), std::string::npos) << said;
  EXPECT_NE(said.find(second.string()), std::string::npos) << said;

  Scenario sc;
  sc.entry = [](int, char**) {
    if (OpenAndDraw() != 0) return 1;
    return 0;
  };
  const Outcome o = RunScenario(sc);
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string headlessPng = (dir / "headless.png").string();
  ASSERT_TRUE(WritePng(o.screen, headlessPng));

  const Decoded headless = ReadPng(headlessPng), saved = ReadPng(first.string());
  ASSERT_EQ(headless.width, 640);
  ASSERT_EQ(headless.height, 350);
  ASSERT_EQ(saved.width, headless.width);
  ASSERT_EQ(saved.height, headless.height);
  int differ = 0;
  for (std::size_t i = 0; i < headless.rgb.size(); ++i) differ += SameColour(headless.rgb[i], saved.rgb[i]) ? 0 : 1;
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(ReadPng(second.string()).rgb.size(), headless.rgb.size());

  // The picture is not blank: the frames, text and arrow are there.
  int lit = 0;
  for (const HostRgb& c : headless.rgb) lit += SameColour(c, HostRgb{0, 0, 0}) ? 0 : 1;
  EXPECT_GT(lit, 2000);

  // What the window shows, at the centre of each of the picture's pixels.
  std::vector<HostRgb> out;
  int ow = 0, oh = 0;
  ASSERT_TRUE(SdlReadBack(out, ow, oh));
  ASSERT_EQ(ow, 800);
  int wrong = 0;
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int ox = static_cast<int>((x + 0.5) * 800 / 640), oy = static_cast<int>((y + 0.5) * 600 / 350);
      wrong += SameColour(out[static_cast<std::size_t>(oy * ow + ox)], headless.rgb[static_cast<std::size_t>(y * 640 + x)])
                   ? 0
                   : 1;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(InTempDir, F12InFullScreenSavesTheScreenAtItsOwnResolution) {
  ASSERT_EQ(OpenAndDraw(), 0);
  Push(AltReturn(KMOD_LALT));
  ConKeyWaiting();
  ASSERT_NE(SDL_GetWindowFlags(SdlWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
  ::testing::internal::CaptureStderr();
  Push(KeyDown(SDLK_F12, SDL_SCANCODE_F12));
  ConKeyWaiting();
  const std::string said = ::testing::internal::GetCapturedStderr();
  const Decoded saved = ReadPng((dir / "lumaplot-001.png").string());
  ASSERT_EQ(saved.width, 640) << said;
  ASSERT_EQ(saved.height, 350);
  const HostScreen* screen = HostCurrentScreen();
  ASSERT_NE(screen, nullptr);
  int differ = 0;
  for (std::size_t i = 0; i < saved.rgb.size(); ++i) differ += SameColour(saved.rgb[i], screen->palette[screen->pixels[i]]) ? 0 : 1;
  EXPECT_EQ(differ, 0);
}

TEST_F(InTempDir, F12WhereNoFileCanBeWrittenSaysSoAndGoesOn) {
  ASSERT_EQ(OpenAndDraw(), 0);
  const fs::path gone = dir / "gone";
  fs::create_directories(gone);
  fs::current_path(gone);
  fs::remove(gone);  // the current directory no longer exists
  ::testing::internal::CaptureStderr();
  Push(KeyDown(SDLK_F12, SDL_SCANCODE_F12));
  ConKeyWaiting();
  const std::string said = ::testing::internal::GetCapturedStderr();
  fs::current_path(dir);
  EXPECT_NE(said.find("could not be saved"), std::string::npos) << said;
  Push(KeyDown(SDLK_UP, SDL_SCANCODE_UP));
  EXPECT_EQ(ConReadKey(), 0);
  EXPECT_EQ(ConReadKey(), 72);
}

// Another program's machine: the window's title, the saved pictures' names and
// the host's messages are the ones its configuration gives (and no icon).
class AnotherMachine : public InTempDir {
 protected:
  MachineConfig Config() const override {
    MachineConfig config;
    config.title = "Another PC";
    config.messagePrefix = "Another: ";
    config.pictureName = "shot";
    return config;
  }
};

TEST_F(AnotherMachine, ShowsItsTitleAndSavesPicturesUnderItsName) {
  ASSERT_EQ(OpenAndDraw(), 0);
  EXPECT_STREQ(SDL_GetWindowTitle(SdlWindow()), "Another PC");
  ::testing::internal::CaptureStderr();
  Push(KeyDown(SDLK_F12, SDL_SCANCODE_F12));
  ConKeyWaiting();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("Another: screen saved as " + (dir / "shot-001.png").string(), 0), 0u) << said;
  EXPECT_TRUE(fs::exists(dir / "shot-001.png"));
  EXPECT_FALSE(fs::exists(dir / "lumaplot-001.png"));
}

}  // namespace
