// The window host: the back end behind the machine's front, with SDL2.
//
// The terminal is the keyboard until graphics opens a window; then the window
// gives keys, mouse and the close button (a break), and shows the picture,
// letterboxed to the shape of a 4:3 screen, each pixel scaled to a block of the
// window's pixels (nearest sampling, no blur).
#include "machine/host/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "machine/console/console.h"
#include "machine/dos/dos.h"
#include "machine/host/host.h"
#include "machine/host/png.h"
#include "machine/host/sdl/sdl_input.h"
#include "machine/host/sdl/sdl_quiet.h"
#include "machine/host/sdl/sdl_speaker.h"
#include "machine/host/terminal.h"
#include "machine/mousedrv/mousedrv.h"

namespace {

// The idle pump's longest wait for an event: a wait that costs nothing, short
// enough that the program's polling loop goes round now and then.
constexpr int IdleWaitMs = 50;
constexpr int BaseWidth = 640, BaseHeight = 480;  // a 4:3 screen at its smallest
constexpr int MostScreenshots = 99999;

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureW = 0, textureH = 0;
  std::vector<std::uint32_t> argb;  // the picture in the texture's format, on its way there
};
Window Win;
bool VideoStarted = false;

SdlKeyboard Keyboard;
int MouseButtons = 0;
bool MotionPending = false;
double MotionFx = 0.0, MotionFy = 0.0;

const auto StartTime = std::chrono::steady_clock::now();

// ---- the picture

std::uint32_t Argb(const HostScreen& s, std::uint8_t n) {
  if (s.palette == nullptr || n >= s.colors) return 0xff000000u;
  const HostRgb c = s.palette[n];
  return 0xff000000u | static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

// The picture, black bars beside or above it, into the renderer's back buffer.
void Draw() {
  SDL_SetRenderDrawColor(Win.renderer, 0, 0, 0, 255);
  SDL_RenderClear(Win.renderer);
  if (Win.texture == nullptr) return;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(Win.renderer, &w, &h);
  const SDL_Rect dest = SdlPictureRect(w, h);
  SDL_RenderCopy(Win.renderer, Win.texture, nullptr, &dest);
}

void Redraw() {
  if (Win.renderer == nullptr) return;
  Draw();
  SDL_RenderPresent(Win.renderer);
}

void Present(const HostScreen& screen) {
  if (Win.renderer == nullptr || screen.width <= 0 || screen.height <= 0 || screen.pixels == nullptr) return;
  if (Win.texture == nullptr || Win.textureW != screen.width || Win.textureH != screen.height) {
    if (Win.texture != nullptr) SDL_DestroyTexture(Win.texture);
    Win.texture = SDL_CreateTexture(Win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    screen.width, screen.height);
    Win.textureW = Win.texture != nullptr ? screen.width : 0;
    Win.textureH = Win.texture != nullptr ? screen.height : 0;
  }
  const auto count = static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height);
  Win.argb.resize(count);
  for (std::size_t i = 0; i < count; ++i) Win.argb[i] = Argb(screen, screen.pixels[i]);
  if (Win.texture != nullptr) {
    SDL_UpdateTexture(Win.texture, nullptr, Win.argb.data(), screen.width * static_cast<int>(sizeof(std::uint32_t)));
  }
  Redraw();
}

// The window's first size: a 4:3 multiple of 640 by 480 that fits the desktop.
void FirstSize(int& w, int& h) {
  int scale = 1;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = std::max(1, std::min(usable.w * 9 / 10 / BaseWidth, usable.h * 9 / 10 / BaseHeight));
  }
  w = BaseWidth * scale;
  h = BaseHeight * scale;
}

void DestroyWindow() {
  if (Win.texture != nullptr) SDL_DestroyTexture(Win.texture);
  if (Win.renderer != nullptr) SDL_DestroyRenderer(Win.renderer);
  if (Win.window != nullptr) SDL_DestroyWindow(Win.window);
  Win = Window{};
}

// SDL falls back on video drivers that show nothing (offscreen, dummy) when there
// is no display; a window there could never be seen nor answered, so such a
// driver is taken only when asked for by name.
bool ShowsNothing(const char* driver) {
  if (driver == nullptr) return true;
  const std::string name = driver;
  if (name != "offscreen" && name != "dummy" && name != "evdev") return false;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked == nullptr || name != asked;
}

bool StartVideo() {
  if (VideoStarted) return true;
  int failed = 0;
  {
    const SdlQuietStderr quiet;
    failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  if (failed != 0) {
    std::fprintf(stderr, "Lumaplot: no window can be opened: %s\n", SDL_GetError());
    return false;
  }
  if (ShowsNothing(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::fprintf(stderr, "Lumaplot: no window can be opened: no display\n");
    return false;
  }
  VideoStarted = true;
  return true;
}

bool OpenScreen(int, int) {
  if (!StartVideo()) return false;
  if (Win.window == nullptr) {
    int w = 0, h = 0;
    FirstSize(w, h);
    Win.window = SDL_CreateWindow("Lumaplot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (Win.window != nullptr) Win.renderer = SDL_CreateRenderer(Win.window, -1, 0);
    if (Win.renderer == nullptr) {
      std::fprintf(stderr, "Lumaplot: no window can be opened: %s\n", SDL_GetError());
      DestroyWindow();
      return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetWindowMinimumSize(Win.window, BaseWidth / 4, BaseHeight / 4);
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  Keyboard = SdlKeyboard{};
  MouseButtons = 0;
  MotionPending = false;
  Redraw();
  SDL_RaiseWindow(Win.window);
  ConSetInputEnded(false);  // keys come from the window now
  return true;
}

void CloseScreen() {
  DestroyWindow();
  ConSetInputEnded(TermInputEnded());
}

// ---- input

// A fresh name in the current directory: lumaplot-001.png, lumaplot-002.png, ...;
// empty when none can be found.
std::string FreshPngName() {
  for (int n = 1; n <= MostScreenshots; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "lumaplot-%03d.png", n);
    std::error_code ec;
    if (!std::filesystem::exists(name, ec)) return ec ? std::string() : std::string(name);
  }
  return {};
}

void Screenshot() {
  const HostScreen* screen = HostCurrentScreen();
  if (screen == nullptr) return;
  const std::string name = FreshPngName();
  std::error_code ec;
  if (!name.empty() && PngWrite(*screen, name)) {
    std::fprintf(stderr, "Lumaplot: screen saved as %s\n", std::filesystem::absolute(name, ec).string().c_str());
  } else {
    std::fprintf(stderr, "Lumaplot: the screen could not be saved in the current directory\n");
  }
}

void Keys(const SDL_Event& event) {
  SdlKeyInput in;
  SdlTranslateKeyboard(Keyboard, event, in);
  for (const SdlPcKey& k : in.keys) ConPushKey(k.ascii, k.scan);
  if (in.screenshot) Screenshot();
}

void PointerAt(int x, int y, double& fx, double& fy) {
  int w = 0, h = 0;
  SDL_GetWindowSize(Win.window, &w, &h);
  const HostScreen* screen = HostCurrentScreen();
  const int sw = screen != nullptr ? screen->width : w, sh = screen != nullptr ? screen->height : h;
  SdlPointerFraction(SdlPictureRect(w, h), sw, sh, x, y, fx, fy);
}

// Movements are gathered over one pump and reported once, where the pointer ended;
// a button reports at once, with its place.
void FlushMotion() {
  if (!MotionPending) return;
  MotionPending = false;
  MouseDrvHardwareEvent(MotionFx, MotionFy, MouseButtons);
}

int ButtonBit(Uint8 button) {
  if (button == SDL_BUTTON_LEFT) return 1;
  if (button == SDL_BUTTON_RIGHT) return 2;
  return 0;
}

void Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      DosRequestBreak();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) DosRequestBreak();
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Redraw();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      Keys(e);
      break;
    case SDL_MOUSEMOTION:
      PointerAt(e.motion.x, e.motion.y, MotionFx, MotionFy);
      MotionPending = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int bit = ButtonBit(e.button.button);
      if (bit == 0) break;
      MouseButtons = e.type == SDL_MOUSEBUTTONDOWN ? (MouseButtons | bit) : (MouseButtons & ~bit);
      MotionPending = false;
      double fx = 0.0, fy = 0.0;
      PointerAt(e.button.x, e.button.y, fx, fy);
      MouseDrvHardwareEvent(fx, fy, MouseButtons);
      break;
    }
    default:
      break;
  }
}

void Pump(bool idle) {
  if (Win.window == nullptr) {
    TermPump(idle);
    return;
  }
  SDL_Event e;
  if (idle) SdlSpeakerRest(std::chrono::steady_clock::now());
  if (idle && SDL_WaitEventTimeout(&e, IdleWaitMs) != 0) Handle(e);
  while (SDL_PollEvent(&e) != 0) Handle(e);
  FlushMotion();
}

// ---- the rest of the back end

void Delay(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::uint64_t TicksMs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - StartTime).count());
}

void Shutdown(int) {
  SdlSpeakerClose();
  DestroyWindow();
  if (VideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  VideoStarted = false;
  SDL_Quit();
  TermRestore();
}

const HostBackend Backend{
    "sdl", OpenScreen, CloseScreen, Present, Pump, SdlSpeakerTone, Delay, TicksMs, Shutdown,
};

}  // namespace

void SdlHostStart() {
  MachineConfig config;
  config.adapter = 9;  // VGA
  config.mouseDriver = true;
  config.dosMajor = 5;
  config.dosMinor = 0;
  MachineStart(Backend, config);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the terminal's handlers stay in charge
  TermStart();
}

SDL_Window* SdlWindow() { return Win.window; }

bool SdlReadBack(std::vector<HostRgb>& pixels, int& width, int& height) {
  if (Win.renderer == nullptr) return false;
  Draw();
  SDL_GetRendererOutputSize(Win.renderer, &width, &height);
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const bool read = SDL_RenderReadPixels(Win.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(),
                                         width * static_cast<int>(sizeof(std::uint32_t))) == 0;
  SDL_RenderPresent(Win.renderer);
  if (!read) return false;
  pixels.resize(argb.size());
  for (std::size_t i = 0; i < argb.size(); ++i) {
    pixels[i] = HostRgb{static_cast<std::uint8_t>(argb[i] >> 16), static_cast<std::uint8_t>(argb[i] >> 8),
                        static_cast<std::uint8_t>(argb[i])};
  }
  return true;
}
