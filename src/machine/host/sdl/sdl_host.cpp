// The window host: the back end behind the machine's front, with SDL2.
//
// The terminal is the keyboard until graphics opens a window; then the window
// gives keys, mouse and the close button (a break), and shows the picture,
// letterboxed to the shape of a 4:3 screen. The picture goes straight from its
// colour numbers into the window's own surface, scaled there (sharp blocks when
// enlarged, averaged when shrunk), and only the rows that changed since the last
// present are converted and sent: no renderer, so no graphics driver (and no
// software rasteriser where there is no GPU) is loaded or started.
#include "machine/host/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <system_error>
#include <thread>
#include <vector>

#include "machine/console/console.h"
#include "machine/dos/dos.h"
#include "machine/host/host.h"
#include "machine/host/png.h"
#include "machine/host/sdl/sdl_input.h"
#include "machine/host/sdl/sdl_message.h"
#include "machine/host/sdl/sdl_picture.h"
#include "machine/host/sdl/sdl_quiet.h"
#include "machine/host/sdl/sdl_speaker.h"
#include "machine/host/sdl/sdl_x11.h"
#include "machine/host/sdl/terminal.h"
#include "machine/mousedrv/mousedrv.h"
#include "machine/start/start.h"

namespace {

// The idle pump's longest wait for an event: a wait that costs nothing, short
// enough that the program's polling loop goes round now and then.
constexpr int IdleWaitMs = 50;
constexpr int SmallestWidth = 160, SmallestHeight = 120;  // what the user may shrink the window to
constexpr int MostScreenshots = 99999;
// How long the title tells what a key of the window's own did (F12 saved the
// screen there, full screen is not to be had).
constexpr std::chrono::milliseconds TitleNoteTime{3000};
// The icon's sizes, as multiples of its picture (32 pixels: 32, 64, 128).
constexpr int IconScales[] = {1, 2, 4};

SDL_Window* Window = nullptr;
bool VideoStarted = false;
int WindowedW = 0, WindowedH = 0;  // the window's size before it went full screen

// What the window surface shows: the picture as last drawn, and how it is drawn.
struct Shown {
  SDL_Surface* surface = nullptr;  // the surface it was drawn into; null: nothing drawn yet
  int surfaceW = 0, surfaceH = 0;
  SDL_Rect place{};  // the picture's place in the surface
  SdlScale scale;
  SdlPixelLayout layout;
  bool direct = false;  // 32-bit pixels with 8-bit channels: scaled straight into the surface
  std::vector<std::uint32_t> staging;  // otherwise scaled here and converted
  HostKeptPicture picture;
};
Shown View;

// Whose machine this is: the title, icon, picture names and message prefix.
MachineConfig Identity;

// With the configuration's frame-log variable set, every present of a picture
// writes a line on the standard error stream: the wall clock and the process's
// processor time, both in microseconds, the window rows it sent (0: the picture
// had not changed) and the processor time of the present itself. When a key was
// taken from the window since the last present, the line also tells how many
// PC keys the keys taken since then gave the program (keys), how long ago the
// first of them was taken (key_us, wall clock), the processor time used since
// (key_cpu_us) and how much of the wait the program's own delays were
// (key_delay_us). bench/window_bench.sh times the window with it, and the
// window's tests wait for it: a present that follows the last key typed is the
// program's answer to all of them.
bool FrameLog = false;

struct Clocks {
  long long wallUs = 0, cpuUs = 0;
};
Clocks Now() {
  const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
  return Clocks{static_cast<long long>(wall),
                static_cast<long long>(static_cast<double>(std::clock()) * 1e6 / CLOCKS_PER_SEC)};
}
// The first key taken since the last present, and the delays since.
struct KeyWait {
  bool taken = false;
  Clocks at;
  long long delayUs = 0;
  std::size_t keys = 0;
};
KeyWait PendingKey;

SdlKeyboard Keyboard;
int MouseButtons = 0;
bool MotionPending = false;
double MotionFx = 0.0, MotionFy = 0.0;

// Where the host last put the system pointer for the program (pointerSet): an
// event on that column or row reports the program's position there as given.
struct Warp {
  bool active = false;
  int x = 0, y = 0;
  double fx = 0.0, fy = 0.0;
};
Warp LastWarp;
// Whether the system pointer is inside the window, as its events last told
// (entered, moved or clicked there; left).
bool Inside = false;


// ---- the picture

void LogFrame(const Clocks& start, int rows) {
  if (!FrameLog) return;
  const Clocks now = Now();
  char key[96] = "";
  if (PendingKey.taken) {
    std::snprintf(key, sizeof key, " keys=%zu key_us=%lld key_cpu_us=%lld key_delay_us=%lld", PendingKey.keys,
                  now.wallUs - PendingKey.at.wallUs, now.cpuUs - PendingKey.at.cpuUs, PendingKey.delayUs);
  }
  PendingKey = KeyWait{};
  std::fprintf(stderr, "%sframe wall_us=%lld cpu_us=%lld rows=%d present_cpu_us=%lld%s\n",
               Identity.messagePrefix.c_str(), now.wallUs, now.cpuUs, rows, now.cpuUs - start.cpuUs, key);
}

// The window's icon, from the configuration's picture, converted as the screen
// is, at each of the icon's sizes (sharp blocks): SDL takes the first, and on
// X11 the window gets them all.
void SetIcon(SDL_Window* window) {
  const HostScreen& icon = Identity.icon;
  if (icon.pixels == nullptr || icon.width <= 0 || icon.height <= 0) return;
  std::vector<SdlIconImage> images;
  for (int times : IconScales) {
    SdlIconImage image{icon.width * times, icon.height * times, {}};
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    SdlScale scale;
    SdlScaleSetUp(scale, icon.width, icon.height, image.width, image.height);
    SdlScaleRows(scale, icon, SdlPixelLayout{}, image.pixels.data(), image.width, 0, image.height);
    images.push_back(std::move(image));
  }
  SdlIconImage& first = images.front();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(first.pixels.data(), first.width, first.height, 32,
                                                            first.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface != nullptr) {
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
  }
  SdlX11SetIcons(window, images);
}

// A note in the window's title for a moment, after its own name; the pump
// gives the title back.
std::chrono::steady_clock::time_point TitleNoteEnds{};
bool TitleNoted = false;

void NoteInTitle(const std::string& note) {
  if (Window == nullptr) return;
  SDL_SetWindowTitle(Window, (Identity.title + " - " + note).c_str());
  TitleNoteEnds = std::chrono::steady_clock::now() + TitleNoteTime;
  TitleNoted = true;
}

void TitleNoteOver() {
  if (!TitleNoted || std::chrono::steady_clock::now() < TitleNoteEnds) return;
  TitleNoted = false;
  if (Window != nullptr) SDL_SetWindowTitle(Window, Identity.title.c_str());
}


// A fresh surface (the window was made, resized or switched to full screen): its
// picture's place, the scale into it and its pixel layout.
void Prepare(SDL_Surface* surface, const HostScreen& s) {
  View.surface = surface;
  View.surfaceW = surface->w;
  View.surfaceH = surface->h;
  View.place = SdlPictureRect(surface->w, surface->h);
  const SDL_PixelFormat* f = surface->format;
  View.direct = f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
  View.layout = View.direct ? SdlPixelLayout{f->Rshift, f->Gshift, f->Bshift, f->Amask} : SdlPixelLayout{};
  if (View.place.w > 0 && View.place.h > 0) SdlScaleSetUp(View.scale, s.width, s.height, View.place.w, View.place.h);
}

// Window rows y0 .. y1 - 1 of the picture into the surface.
void DrawRows(SDL_Surface* surface, const HostScreen& s, int y0, int y1) {
  if (y0 >= y1 || View.place.w <= 0) return;
  auto* first = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(View.place.y + y0) * surface->pitch +
                static_cast<std::ptrdiff_t>(View.place.x) * surface->format->BytesPerPixel;
  if (View.direct) {
    SdlScaleRows(View.scale, s, View.layout, reinterpret_cast<std::uint32_t*>(first), surface->pitch / 4, y0, y1);
    return;
  }
  View.staging.resize(static_cast<std::size_t>(View.place.w) * static_cast<std::size_t>(y1 - y0));
  SdlScaleRows(View.scale, s, SdlPixelLayout{}, View.staging.data(), View.place.w, y0, y1);
  SDL_ConvertPixels(View.place.w, y1 - y0, SDL_PIXELFORMAT_ARGB8888, View.staging.data(), View.place.w * 4,
                    surface->format->format, first, surface->pitch);
}

// Whether the picture was last drawn into this surface, at its present size.
bool SurfaceCurrent(const SDL_Surface* surface) {
  return surface == View.surface && surface->w == View.surfaceW && surface->h == View.surfaceH;
}

// Shows the picture: all of it on a fresh surface or a new picture, otherwise
// the band of window rows that the changed picture rows reach, sought among
// the rows `written` (the others are as the surface shows them).
void Show(const HostScreen* screen, HostRows written) {
  if (Window == nullptr) return;
  const Clocks start = FrameLog ? Now() : Clocks{};
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (surface == nullptr) return;
  const bool usable = screen != nullptr && screen->pixels != nullptr && screen->width > 0 && screen->height > 0;
  const bool fresh = !SurfaceCurrent(surface) || !usable || !HostSameFrame(View.picture, *screen);
  int from = 0, to = 0;  // the picture rows to draw
  if (fresh) {
    if (usable) {
      Prepare(surface, *screen);
      HostKeepPicture(View.picture, *screen);
      to = screen->height;
    } else {
      View = Shown{};
      View.surface = surface;
      View.surfaceW = surface->w;
      View.surfaceH = surface->h;
    }
  } else if (!HostKeepChangedRows(View.picture, *screen, written, from, to)) {
    LogFrame(start, 0);  // nothing changed
    return;
  }
  int y0 = 0, y1 = 0;
  if (usable) SdlScaleReach(View.scale.y, from, to, y0, y1);
  if (fresh) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));  // the bars
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (usable) DrawRows(surface, *screen, y0, y1);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (fresh) {
    SDL_UpdateWindowSurface(Window);
    if (usable) LogFrame(start, surface->h);
  } else {
    const SDL_Rect band{View.place.x, View.place.y + y0, View.place.w, y1 - y0};
    SDL_UpdateWindowSurfaceRects(Window, &band, 1);
    LogFrame(start, y1 - y0);
  }
}

void Present(const HostScreen& screen, HostRows written) { Show(&screen, written); }

// The picture in force, any row of which may differ from what the surface shows.
void ShowCurrent() {
  const HostScreen* screen = HostCurrentScreen();
  Show(screen, HostRows{0, screen != nullptr ? screen->height : 0});
}

// The window uncovered: what the surface holds is still right, unless it changed size.
void Exposed() {
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (surface != nullptr && SurfaceCurrent(surface)) {
    SDL_UpdateWindowSurface(Window);
  } else {
    ShowCurrent();
  }
}

void FirstSize(int pictureW, int pictureH, int& w, int& h) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{};
  SdlFirstWindowSize(pictureW, pictureH, usable.w, usable.h, w, h);
}

void DestroyWindow() {
  if (Window != nullptr) SDL_DestroyWindow(Window);  // and its surface
  Window = nullptr;
  View = Shown{};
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
  // The window surface in the video system's own memory (shared memory on X11).
  // Left to itself, SDL would first open an OpenGL context to see whether a
  // texture would be quicker, which starts a software rasteriser where there is
  // no GPU: most of the time to the first frame, for a picture this small.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  int failed = 0;
  {
    const SdlQuietStderr quiet;
    failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  // SDL says only that a driver is not available; where an X display was named,
  // the X library tells why it could not be reached (an authorization refused).
  if (failed != 0) {
    const std::string refusal = SdlX11Refusal();
    std::fprintf(stderr, "%sno window can be opened: %s\n", Identity.messagePrefix.c_str(),
                 refusal.empty() ? SDL_GetError() : refusal.c_str());
    return false;
  }
  if (ShowsNothing(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const std::string refusal = SdlX11Refusal();
    std::fprintf(stderr, "%sno window can be opened: %s\n", Identity.messagePrefix.c_str(),
                 refusal.empty() ? "no display" : refusal.c_str());
    return false;
  }
  VideoStarted = true;
  return true;
}

bool OpenScreen(int width, int height) {
  if (!StartVideo()) return false;
  if (Window == nullptr) {
    int w = 0, h = 0;
    FirstSize(width, height, w, h);
    Window = SDL_CreateWindow(Identity.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (Window == nullptr || SDL_GetWindowSurface(Window) == nullptr) {
      std::fprintf(stderr, "%sno window can be opened: %s\n", Identity.messagePrefix.c_str(), SDL_GetError());
      DestroyWindow();
      return false;
    }
    SDL_SetWindowMinimumSize(Window, SmallestWidth, SmallestHeight);
    SetIcon(Window);
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  Keyboard = SdlKeyboard{};
  MouseButtons = 0;
  MotionPending = false;
  LastWarp = Warp{};
  Inside = false;
  Show(nullptr, HostRows{});
  SDL_RaiseWindow(Window);
  ConSetInputEnded(false);  // keys come from the window now
  return true;
}

void CloseScreen() {
  DestroyWindow();
  ConSetInputEnded(TermInputEnded());
}

// ---- input

// F12: the screen as NAME-001.png, NAME-002.png, ... in the current directory
// (NAME the configuration's picture name), under the first name that names
// nothing yet.
void Screenshot() {
  const HostScreen* screen = HostCurrentScreen();
  if (screen == nullptr) return;
  const std::string stem = Identity.pictureName.empty() ? "screen" : Identity.pictureName;
  const std::string name = PngWriteNumbered(*screen, stem + "-", ".png", MostScreenshots);
  std::error_code ec;
  if (!name.empty()) {
    const std::string where = std::filesystem::absolute(name, ec).string();
    std::fprintf(stderr, "%sscreen saved as %s\n", Identity.messagePrefix.c_str(), where.c_str());
    NoteInTitle("screen saved as " + where);
  } else {
    std::fprintf(stderr, "%sthe screen could not be saved in the current directory\n", Identity.messagePrefix.c_str());
    NoteInTitle("the screen could not be saved in the current directory");
  }
}

// The clipboard typed in as key presses.
void Paste() {
  char* text = SDL_GetClipboardText();
  if (text == nullptr) return;
  std::vector<HostPcKey> typed;
  HostTypedKeys(text, HostPasteLimit, typed);
  SDL_free(text);
  for (const HostPcKey& k : typed) ConPushKey(k.ascii, k.scan);
  PendingKey.keys += typed.size();
}

// Full screen shows the whole picture, letterboxed as in a window, wherever it
// is granted. Under X without a window manager that grants it, SDL would draw
// for the whole screen into a window that keeps its size (a quarter of the
// picture, the menus off screen): there, and where SDL refuses, the window
// stays as it is, and its title says so for a moment.
//
// Leaving full screen, SDL keeps the full screen's size as the window's until the
// window system reports the window's own size again, and without a window
// manager it never does (the window never changed): the surface would stay that
// large, and the window show only its top-left part. So the window is given back
// the size it had before, which makes SDL take a surface of that size.
void ToggleFullScreen() {
  if ((SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN) == 0) {
    if (SdlX11FullScreenRefused(Window)) {
      NoteInTitle("full screen is not available here");
      return;
    }
    SDL_GetWindowSize(Window, &WindowedW, &WindowedH);
    if (SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      SDL_SetWindowFullscreen(Window, 0);
      SDL_SetWindowSize(Window, WindowedW, WindowedH);
      NoteInTitle("full screen is not available here");
    }
  } else {
    SDL_SetWindowFullscreen(Window, 0);
    if (WindowedW > 0 && WindowedH > 0) SDL_SetWindowSize(Window, WindowedW, WindowedH);
  }
  ShowCurrent();  // the surface has a new size
}

std::string CopyText;  // what Ctrl-Insert puts on the clipboard

void Copy() {
  if (!CopyText.empty()) SDL_SetClipboardText(CopyText.c_str());
}

void Keys(const SDL_Event& event) {
  if (FrameLog && event.type != SDL_KEYUP && !PendingKey.taken) PendingKey = KeyWait{true, Now(), 0, 0};
  HostKeyResult in;
  SdlTranslateKeyboard(Keyboard, event, in);
  PendingKey.keys += in.keys.size();
  for (const HostPcKey& k : in.keys) ConPushKey(k.ascii, k.scan);
  if (in.screenshot) Screenshot();
  if (in.paste) Paste();
  if (in.copy) Copy();
  if (in.fullScreen) ToggleFullScreen();
}

// The area the picture is shown in, the picture's size.
void Geometry(SDL_Rect& place, int& sw, int& sh) {
  int w = 0, h = 0;
  SDL_GetWindowSize(Window, &w, &h);
  const HostScreen* screen = HostCurrentScreen();
  sw = screen != nullptr ? screen->width : w;
  sh = screen != nullptr ? screen->height : h;
  place = SdlPictureRect(w, h);
}

void PointerAt(int x, int y, double& fx, double& fy) {
  SDL_Rect place{};
  int sw = 0, sh = 0;
  Geometry(place, sw, sh);
  SdlPointerFraction(place, sw, sh, x, y, fx, fy);
  if (!LastWarp.active) return;
  // On the column or row where the host put the pointer, still the program's
  // position there: a move along one axis leaves the other as the program set it.
  if (x == LastWarp.x) fx = LastWarp.fx;
  if (y == LastWarp.y) fy = LastWarp.fy;
  LastWarp.active = x == LastWarp.x || y == LastWarp.y;
}

// Whether the pointer is inside the window now: SDL's own mouse focus, or the
// last entry or exit the window reported, those still queued included.
bool PointerInside() {
  SDL_PumpEvents();
  SDL_Event queued[64];
  const int n = SDL_PeepEvents(queued, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < n; ++i) {
    if (queued[i].window.event == SDL_WINDOWEVENT_ENTER) Inside = true;
    if (queued[i].window.event == SDL_WINDOWEVENT_LEAVE) Inside = false;
  }
  return Inside || SDL_GetMouseFocus() == Window;
}

// The program moved the driver's position: the system pointer follows while it
// is inside the window (one elsewhere on the desktop is the user's), unless the
// window is hidden or minimised. (The program moves it while it reads input,
// which comes from the window; whether the window has the keyboard is not known
// everywhere, so that is not asked.) A movement not yet reported is older than
// the program's position, and the movement the move itself makes is the
// host's, not the user's: neither reaches the driver.
void PointerSet(double fx, double fy) {
  if (Window == nullptr || (SDL_GetWindowFlags(Window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0) return;
  MotionPending = false;
  if (!PointerInside()) {
    LastWarp = Warp{};
    return;
  }
  SDL_FlushEvent(SDL_MOUSEMOTION);
  SDL_Rect place{};
  int sw = 0, sh = 0;
  Geometry(place, sw, sh);
  LastWarp = Warp{true, 0, 0, fx, fy};
  SdlPointerPlace(place, sw, sh, fx, fy, LastWarp.x, LastWarp.y);
  SDL_WarpMouseInWindow(Window, LastWarp.x, LastWarp.y);
  SDL_PumpEvents();  // the window system's answer to the move (SDL waits for it)
  SDL_FlushEvent(SDL_MOUSEMOTION);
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
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Exposed();
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) ShowCurrent();
      if (e.window.event == SDL_WINDOWEVENT_ENTER) Inside = true;
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) Inside = false;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      Keys(e);
      break;
    case SDL_MOUSEMOTION:
      Inside = true;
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
  if (Window == nullptr) {
    TermPump(idle);
    return;
  }
  SDL_Event e;
  if (idle) SdlSpeakerRest(std::chrono::steady_clock::now());
  if (idle && SDL_WaitEventTimeout(&e, IdleWaitMs) != 0) Handle(e);
  while (SDL_PollEvent(&e) != 0) Handle(e);
  FlushMotion();
  TitleNoteOver();
}

// ---- the rest of the back end

void Delay(int ms) {
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  if (PendingKey.taken)
    PendingKey.delayUs += std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

// The process ends: the window goes at once, the video system is left to the
// end of the process. On X11, SDL wakes its waiting thread with an event sent
// to the window over a second connection; a key that ended the program during
// such a wait (Alt-Q) may have its wake-up reach the server after the window is
// destroyed, and the server's BadWindow answer, read when SDL closes that
// connection, would end the process with Xlib's status 1 instead of the
// program's. The server releases everything of ours when the process ends.
void Shutdown(int status) {
  SdlSpeakerClose();
  DestroyWindow();
  TermRestore();
  SdlMessagesEnd(status, Identity.title);
}

const HostBackend Backend{
    OpenScreen, CloseScreen, Present, Pump, SdlSpeakerTone, Delay, Shutdown, PointerSet,
};

}  // namespace

void SdlHostStart(const MachineConfig& config) {
  SdlMessagesStart();
  SDL_SetMainReady();  // main is the executable's own (SDL_MAIN_HANDLED), no SDL_main
  Identity = config;
  MachineStart(Backend, config);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the terminal's handlers stay in charge
  FrameLog = !config.frameLogVariable.empty() && SDL_getenv(config.frameLogVariable.c_str()) != nullptr;
  TermStart();
}

void SdlHostSetCopyText(std::string text) { CopyText = std::move(text); }

SDL_Window* SdlWindow() { return Window; }

bool SdlReadBack(std::vector<HostRgb>& pixels, int& width, int& height) {
  SDL_Surface* surface = Window != nullptr ? SDL_GetWindowSurface(Window) : nullptr;
  if (surface == nullptr) return false;
  width = surface->w;
  height = surface->h;
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  const bool read = SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                                      SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) == 0;
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (!read) return false;
  pixels.resize(argb.size());
  for (std::size_t i = 0; i < argb.size(); ++i) {
    pixels[i] = HostRgb{static_cast<std::uint8_t>(argb[i] >> 16), static_cast<std::uint8_t>(argb[i] >> 8),
                        static_cast<std::uint8_t>(argb[i])};
  }
  return true;
}
