// The web host: the back end behind the machine's front, in a browser page.
//
// The page's side (web_host.js) keeps two queues of events: the keys the page
// hands over first, and the user's input. Each event is three numbers:
//   kind 1, a key: character, scan code (character 0: an extended key)
//   kind 2, the mouse moved: buttons (bit 0 left, bit 1 right), fraction x, fraction y
//   kind 3, a mouse button went down or up: the same three numbers
// The fractions are the pixel under the pointer as the mouse driver takes them.
#include "machine/host/web/web_host.h"

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "machine/console/console.h"
#include "machine/host/host.h"
#include "machine/mousedrv/mousedrv.h"
#include "machine/start/start.h"

// The page's side, reached through Module.LumaHost.
EM_JS(int, WebNextEvent, (int handedOver, double* out), {
  return Module.LumaHost.next(handedOver !== 0, out);
});
EM_JS(int, WebHandedOverLeft, (), { return Module.LumaHost.handedOver.length; });
EM_ASYNC_JS(void, WebWaitForInput, (int ms), { await Module.LumaHost.waitForInput(ms); });
EM_JS(void, WebOpenCanvas, (int width, int height), { Module.LumaHost.open(width, height); });
EM_JS(void, WebShowPicture, (const std::uint8_t* rgba, int width, int height, int top, int rows), {
  Module.LumaHost.show(rgba, width, height, top, rows);
});
EM_JS(void, WebTone, (int hz), { Module.LumaHost.tone(hz); });
EM_JS(void, WebPointerSet, (double fx, double fy), { Module.LumaHost.pointerSet(fx, fy); });
EM_JS(void, WebEnded, (int status), { Module.LumaHost.ended(status); });
EM_JS(int, WebAddressLength, (), { return lengthBytesUTF8(Module.LumaHost.address()); });
EM_JS(void, WebCopyAddress, (char* out, int size), { stringToUTF8(Module.LumaHost.address(), out, size); });
EM_JS(void, WebSetAddress, (const char* fragment), { Module.LumaHost.setAddress(UTF8ToString(fragment)); });
EM_JS(void, WebSetCopyText, (const char* text), { Module.LumaHost.setCopyText(UTF8ToString(text)); });
EM_JS(void, WebHandOverKey, (int ascii, int scan), { Module.LumaHost.handOver([[ascii, scan]]); });
EM_JS(void, WebNotice, (const char* text), { Module.LumaHost.notice(UTF8ToString(text)); });

namespace {

enum WebEventKind { WebNone = 0, WebKey = 1, WebMove = 2, WebButtons = 3 };

// The idle pump's longest sleep: any event ends it at once; short enough that the
// program's polling loop goes round now and then.
constexpr int IdleWaitMs = 100;

// What the canvas shows, to send only what changed, and the canvas's bytes
// R, G, B, 255 of each colour number of its palette.
HostKeptPicture Shown;
std::array<std::uint32_t, 256> Colours{};
std::vector<std::uint32_t> Rgba;  // the picture with the palette applied, on its way to the canvas

bool OpenScreen(int width, int height) {
  WebOpenCanvas(width, height);
  Shown = HostKeptPicture{};
  return true;
}

void CloseScreen() {}

// Only the band of rows that changed goes to the canvas; all of it after a
// change of mode or palette.
void Present(const HostScreen& screen) {
  if (screen.width <= 0 || screen.height <= 0 || screen.pixels == nullptr) return;
  int first = 0, end = screen.height;
  if (!HostSameFrame(Shown, screen)) {
    HostKeepPicture(Shown, screen);
    for (std::size_t n = 0; n < Colours.size(); ++n) {
      const HostRgb c = HostColour(screen, static_cast<std::uint8_t>(n));
      const std::uint8_t bytes[4] = {c.r, c.g, c.b, 255};
      std::memcpy(&Colours[n], bytes, sizeof bytes);
    }
  } else if (!HostKeepChangedRows(Shown, screen, first, end)) {
    return;
  }
  const auto width = static_cast<std::size_t>(screen.width);
  Rgba.resize(width * static_cast<std::size_t>(screen.height));
  for (std::size_t i = static_cast<std::size_t>(first) * width; i < static_cast<std::size_t>(end) * width; ++i)
    Rgba[i] = Colours[screen.pixels[i]];
  WebShowPicture(reinterpret_cast<const std::uint8_t*>(Rgba.data()), screen.width, screen.height, first, end - first);
}

// Movements are gathered and reported once, where the pointer ended; a button
// reports at once, with its place.
struct Motion {
  bool pending = false;
  double fx = 0, fy = 0;
  int buttons = 0;
  void Flush() {
    if (pending) MouseDrvHardwareEvent(fx, fy, buttons);
    pending = false;
  }
};

// Delivers one event; false when the queue was empty.
bool Deliver(bool handedOver, Motion& motion) {
  double e[3] = {0, 0, 0};
  switch (WebNextEvent(handedOver ? 1 : 0, e)) {
    case WebKey:
      ConPushKey(static_cast<std::uint8_t>(e[0]), static_cast<std::uint8_t>(e[1]));
      return true;
    case WebMove:
      motion = Motion{true, e[1], e[2], static_cast<int>(e[0])};
      return true;
    case WebButtons:
      motion.pending = false;
      MouseDrvHardwareEvent(e[1], e[2], static_cast<int>(e[0]));
      return true;
    default:
      return false;
  }
}

void (*FirstWait)() = nullptr;
bool Waited = false;  // the program has waited for input once

void Pump(bool idle) {
  // Until the program first waits, the user's input waits too: the keys the
  // page hands over then come first.
  if (!Waited) {
    if (!idle) return;
    Waited = true;
    if (FirstWait != nullptr) FirstWait();
  }
  Motion motion;
  if (WebHandedOverLeft() > 0) {
    // The page's keys first, one each time the program waits.
    if (idle) Deliver(true, motion);
    return;
  }
  bool any = false;
  while (Deliver(false, motion)) any = true;
  if (!any && idle) {
    WebWaitForInput(IdleWaitMs);
    while (Deliver(false, motion)) {
    }
  }
  motion.Flush();
}

void Delay(int ms) {
  if (ms > 0) emscripten_sleep(static_cast<unsigned>(ms));
}

std::uint64_t TicksMs() {
  static const double start = emscripten_get_now();
  return static_cast<std::uint64_t>(emscripten_get_now() - start);
}

void Shutdown(int status) {
  WebTone(0);
  WebEnded(status);
}

const HostBackend Backend{"web", OpenScreen, CloseScreen, Present, Pump, WebTone, Delay, TicksMs, Shutdown,
                          WebPointerSet};

}  // namespace

void WebHostStart(void (*firstWait)()) {
  FirstWait = firstWait;
  MachineStart(Backend, MachineConfig{});  // the default PC: VGA, a mouse driver, DOS 5
}

std::string WebHostAddress() {
  std::string fragment(static_cast<std::size_t>(WebAddressLength()) + 1, '\0');
  WebCopyAddress(fragment.data(), static_cast<int>(fragment.size()));
  fragment.resize(std::strlen(fragment.c_str()));
  return fragment;
}

void WebHostSetAddress(const std::string& fragment) { WebSetAddress(fragment.c_str()); }

void WebHostSetCopyText(const std::string& text) { WebSetCopyText(text.c_str()); }

void WebHostHandOver(std::uint8_t ascii, std::uint8_t scan) { WebHandOverKey(ascii, scan); }

void WebHostNotice(const std::string& text) { WebNotice(text.c_str()); }
