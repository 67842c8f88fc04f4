// The web host: the back end behind the machine's front, in a browser page.
//
// The page's side (web_host.js) keeps two queues of events: the keys the page
// hands over first, and the user's input. Each event is three numbers:
//   kind 1, a key: character, scan code (character 0: an extended key)
//   kind 2, the pointer moved: buttons (bit 0 left, bit 1 right), fraction x, fraction y,
//           and 1 for a finger or a pen (a place, taken as it is), 0 for a mouse
//   kind 3, a button went down or up (a finger touched or let go): the same four numbers
// The fractions are the pixel under the pointer as the mouse driver takes them.
#include "machine/host/web/web_host.h"

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/base/ascii.h"
#include "machine/console/console.h"
#include "machine/host/host.h"
#include "machine/host/keys.h"
#include "machine/mousedrv/mousedrv.h"
#include "machine/start/start.h"

// The page's side, reached through Module.LumaHost.
EM_JS(int, WebNextEvent, (int handedOver, double* out), {
  return Module.LumaHost.next(handedOver !== 0, out);
});
EM_JS(int, WebHandedOverLeft, (), { return Module.LumaHost.handedOver.length; });
#ifdef LUMAPLOT_WEB_JSPI
// The page suspends the program on these two until their promise settles.
EM_JS(void, WebWaitForInput, (int ms), { return Module.LumaHost.waitForInput(ms); });
EM_JS(void, WebSleep, (int ms), { return Module.LumaHost.sleep(ms); });
#else
EM_ASYNC_JS(void, WebWaitForInput, (int ms), { await Module.LumaHost.waitForInput(ms); });
EM_ASYNC_JS(void, WebSleep, (int ms), { await Module.LumaHost.sleep(ms); });
#endif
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
EM_JS(void, WebSetPictureName, (const char* name), { Module.LumaHost.pictureName = UTF8ToString(name); });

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

// Only the band of rows that changed goes to the canvas, sought among the rows
// written; all of it after a change of mode or palette.
void Present(const HostScreen& screen, HostRows written) {
  if (screen.width <= 0 || screen.height <= 0 || screen.pixels == nullptr) return;
  int first = 0, end = screen.height;
  if (!HostSameFrame(Shown, screen)) {
    HostKeepPicture(Shown, screen);
    for (std::size_t n = 0; n < Colours.size(); ++n) {
      const HostRgb c = HostColour(screen, static_cast<std::uint8_t>(n));
      const std::uint8_t bytes[4] = {c.r, c.g, c.b, 255};
      std::memcpy(&Colours[n], bytes, sizeof bytes);
    }
  } else if (!HostKeepChangedRows(Shown, screen, written, first, end)) {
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
  bool absolute = false;
  void Flush() {
    if (pending) MouseDrvHardwareEvent(fx, fy, buttons, absolute);
    pending = false;
  }
};

// Delivers one event; false when the queue was empty.
bool Deliver(bool handedOver, Motion& motion) {
  double e[4] = {0, 0, 0, 0};
  switch (WebNextEvent(handedOver ? 1 : 0, e)) {
    case WebKey:
      ConPushKey(static_cast<std::uint8_t>(e[0]), static_cast<std::uint8_t>(e[1]));
      return true;
    case WebMove:
      motion = Motion{true, e[1], e[2], static_cast<int>(e[0]), e[3] != 0};
      return true;
    case WebButtons:
      motion.pending = false;
      MouseDrvHardwareEvent(e[1], e[2], static_cast<int>(e[0]), e[3] != 0);
      return true;
    default:
      return false;
  }
}

bool (*HandOver)() = nullptr;
bool HandingOver = true;  // the executable may hand over more keys

void Pump(bool idle) {
  // While the executable hands over keys, the user's input waits: they come
  // first, from the program's first wait for input on.
  if (HandingOver) {
    if (!idle) return;
    if (WebHandedOverLeft() == 0) HandingOver = HandOver != nullptr && HandOver() && WebHandedOverLeft() > 0;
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
  if (ms > 0) WebSleep(ms);
}

void Shutdown(int status) {
  WebTone(0);
  WebEnded(status);
}

const HostBackend Backend{OpenScreen, CloseScreen, Present, Pump, WebTone, Delay, Shutdown, WebPointerSet};

}  // namespace

// ---- the PC's keys for the page: the rules every host shares, called from web_host.js

namespace {

// The browser's names of the key being pressed (KeyboardEvent key and code), which
// the page writes here, and the PC keys a call leaves for it.
char KeyNames[2][64] = {};
std::uint16_t KeyWords[8] = {};

HostKey NamedKey(std::string_view key, int& number) {
  static constexpr std::pair<std::string_view, HostKey> Names[] = {
      {"Enter", HostKey::Return}, {"Backspace", HostKey::Backspace}, {"Escape", HostKey::Escape},
      {"Tab", HostKey::Tab},      {"Home", HostKey::Home},           {"ArrowUp", HostKey::Up},
      {"PageUp", HostKey::PageUp}, {"ArrowLeft", HostKey::Left},     {"ArrowRight", HostKey::Right},
      {"End", HostKey::End},      {"ArrowDown", HostKey::Down},      {"PageDown", HostKey::PageDown},
      {"Insert", HostKey::Insert}, {"Delete", HostKey::Delete},
  };
  for (const auto& [name, k] : Names)
    if (key == name) return k;
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
    number = key[1] - '0';
    if (key.size() == 3) number = key[2] >= '0' && key[2] <= '9' ? number * 10 + (key[2] - '0') : 0;
    if (number > 0) return HostKey::Function;
  }
  return HostKey::Other;
}

// A key press as the browser names it; modifiers: 1 Shift, 2 Ctrl, 4 Alt, 8 AltGr, 16 Meta, 32 held down.
HostKeyPress BrowserKeyPress(std::string_view key, std::string_view code, int modifiers) {
  HostKeyPress k;
  constexpr std::string_view Numpad = "Numpad";
  if (code.substr(0, Numpad.size()) == Numpad) {
    const std::string_view rest = code.substr(Numpad.size());
    if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') {
      k.key = HostKey::KeypadDigit;
      k.number = rest[0] - '0';
    } else {
      k.key = rest == "Enter" ? HostKey::KeypadEnter : HostKey::KeypadOther;
    }
  } else {
    k.key = NamedKey(key, k.number);
  }
  if (key.size() == 1 && AsciiIsLetter(key[0])) k.letter = key[0];
  if (code.size() == 4 && code.substr(0, 3) == "Key" && AsciiIsUpper(code[3])) k.place = code[3];
  k.shift = (modifiers & 1) != 0;
  k.ctrl = (modifiers & 2) != 0;
  k.alt = (modifiers & 4) != 0;
  k.altGr = (modifiers & 8) != 0;
  k.meta = (modifiers & 16) != 0;
  k.repeat = (modifiers & 32) != 0;
  return k;
}

std::uint16_t Word(HostPcKey k) { return static_cast<std::uint16_t>(k.scan << 8 | k.ascii); }

}  // namespace

extern "C" {

// Where the page writes the key's name (0) and code (1), at most 63 bytes of UTF-8 each.
EMSCRIPTEN_KEEPALIVE char* WebKeyName(int which) { return KeyNames[which == 0 ? 0 : 1]; }
// The PC keys (scan << 8 | character) the last WebKeyDown gave.
EMSCRIPTEN_KEEPALIVE const std::uint16_t* WebKeyWords() { return KeyWords; }

// What the key named in WebKeyName gives going down: the number of PC keys in
// WebKeyWords, plus 256 for a screenshot, 512 for a paste, 1024 for full screen,
// 2048 for a key that is the browser's own, 4096 for a copy.
EMSCRIPTEN_KEEPALIVE int WebKeyDown(int modifiers) {
  KeyNames[0][sizeof KeyNames[0] - 1] = KeyNames[1][sizeof KeyNames[1] - 1] = '\0';
  HostKeyResult r;
  HostTranslateKeyDown(BrowserKeyPress(KeyNames[0], KeyNames[1], modifiers), r);
  int n = 0;
  for (const HostPcKey& k : r.keys)
    if (n < static_cast<int>(std::size(KeyWords))) KeyWords[n++] = Word(k);
  return n | (r.screenshot ? 256 : 0) | (r.paste ? 512 : 0) | (r.fullScreen ? 1024 : 0) | (r.hostKey ? 2048 : 0) |
         (r.copy ? 4096 : 0);
}

// The PC key (scan << 8 | character) typing the character `c` gives, -1 for none.
EMSCRIPTEN_KEEPALIVE int WebTypedKey(int c) {
  HostPcKey k;
  return c >= 0 && HostCharacterKey(static_cast<char32_t>(c), k) ? Word(k) : -1;
}

EMSCRIPTEN_KEEPALIVE double WebPointerFraction(double p, double length, int pixels) {
  return HostPointerFraction(p, length, pixels);
}

}  // extern "C"

void WebHostStart(const MachineConfig& config, bool (*handOver)()) {
  HandOver = handOver;
  if (!config.pictureName.empty()) WebSetPictureName(config.pictureName.c_str());
  MachineStart(Backend, config);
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
