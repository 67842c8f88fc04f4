// The headless host: scripted input, a virtual clock, recorded tones, and the
// report (current directory, tones, picture) written at exit.
#include "machine/host/headless/headless.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <deque>
#include <string_view>

#include "machine/console/console.h"
#include "machine/dos/dos.h"
#include "machine/host/headless/report.h"
#include "machine/host/keys.h"
#include "machine/host/png.h"
#include "machine/mousedrv/mousedrv.h"

#if LUMAPLOT_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif
#if LUMAPLOT_COVERAGE
extern "C" void __gcov_dump();
#endif

namespace {

// The process ends at once, without the static destructors and exit handlers
// of a program that is still running; a coverage build writes its counts first,
// as exit would have.
[[noreturn]] void EndProcess(int status) {
#if LUMAPLOT_COVERAGE
  __gcov_dump();
#endif
  ::_exit(status);
}

enum class ItemKind { Keys, Mouse, Wait, Close };

struct Item {
  ItemKind kind = ItemKind::Keys;
  std::vector<HostPcKey> keys;
  int x = 0, y = 0, buttons = 0;
  bool absolute = false;  // touch: a finger, taken where it is
  int ms = 0;
};

struct Headless {
  std::deque<Item> script;
  bool display = true;
  int reportFd = -1;
  std::string pngPath;
  std::FILE* pngOut = nullptr;  // for pngPath "-": standard output as the run found it
  bool reported = false;
  bool pictureWritten = true;
  std::uint64_t clockMs = 0;
  std::vector<HeadlessTone> tones;
  int toneHz = 0;
  std::uint64_t toneStart = 0;
  bool open = false;
  HostKeptPicture last;  // the picture as it was when graphics closed
  std::string prefix;    // before each line of the host's own (MachineConfig::messagePrefix)
};
Headless State;

// ---- the script

bool ParseInt(std::string_view s, int lo, int hi, int& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && out >= lo && out <= hi;
}


struct NamedKey {
  const char* name;
  HostPcKey key;
};
constexpr NamedKey NamedKeys[] = {
    {"ret", {13, ScanReturn}}, {"esc", {27, ScanEsc}}, {"tab", {9, ScanTab}},   {"bs", {8, ScanBackspace}},
    {"sp", {' ', ScanSpace}},  {"home", {0, ScanHome}}, {"up", {0, ScanUp}},    {"pgup", {0, ScanPgUp}},
    {"left", {0, ScanLeft}},   {"right", {0, ScanRight}}, {"end", {0, ScanEnd}}, {"down", {0, ScanDown}},
    {"pgdn", {0, ScanPgDn}},   {"ins", {0, ScanIns}},   {"del", {0, ScanDel}},
};

// "f1" .. "f10": the function key's scan code, 0 for any other word.
std::uint8_t FunctionKeyScan(std::string_view w) {
  int n = 0;
  if (w.size() < 2 || w[0] != 'f') return 0;
  const char* end = w.data() + w.size();
  auto [p, ec] = std::from_chars(w.data() + 1, end, n);
  return ec == std::errc() && p == end && w[1] != '0' ? HostFunctionScan(n) : 0;
}

// One script item; false when it is not one.
bool ParseItem(std::string_view w, Item& item) {
  if (w.size() >= 2 && w.front() == '\'' && w.back() == '\'') {
    for (char c : w.substr(1, w.size() - 2)) item.keys.push_back(HostCharKey(static_cast<unsigned char>(c)));
    return !item.keys.empty();
  }
  for (const NamedKey& k : NamedKeys) {
    if (w == k.name) {
      item.keys.push_back(k.key);
      return true;
    }
  }
  if (const std::uint8_t scan = FunctionKeyScan(w); scan != 0) {
    item.keys.push_back(HostPcKey{0, scan});
    return true;
  }
  if (w == "close") {
    item.kind = ItemKind::Close;
    return true;
  }
  const std::size_t colon = w.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view head = w.substr(0, colon), arg = w.substr(colon + 1);
  int n = 0;
  if (head == "key") {
    if (!ParseInt(arg, 1, 255, n)) return false;
    item.keys.push_back(HostCharKey(static_cast<std::uint8_t>(n)));
    return true;
  }
  if (head == "ext") {
    if (!ParseInt(arg, 1, 255, n)) return false;
    item.keys.push_back(HostPcKey{0, static_cast<std::uint8_t>(n)});
    return true;
  }
  if (head == "alt") {
    if (arg.size() != 1) return false;
    const std::uint8_t scan = HostLetterScan(arg[0]);
    if (scan == 0) return false;
    item.keys.push_back(HostPcKey{0, scan});
    return true;
  }
  if (head == "wait") {
    if (!ParseInt(arg, 0, 86400000, n)) return false;
    item.kind = ItemKind::Wait;
    item.ms = n;
    return true;
  }
  if (head == "mouse" || head == "touch") {
    item.kind = ItemKind::Mouse;
    item.absolute = head == "touch";
    const std::size_t c1 = arg.find(',');
    if (c1 == std::string_view::npos) return false;
    const std::size_t c2 = arg.find(',', c1 + 1);
    const std::string_view xs = arg.substr(0, c1);
    const std::string_view ys = arg.substr(c1 + 1, c2 == std::string_view::npos ? std::string_view::npos : c2 - c1 - 1);
    if (!ParseInt(xs, -32768, 32767, item.x) || !ParseInt(ys, -32768, 32767, item.y)) return false;
    if (c2 != std::string_view::npos && !ParseInt(arg.substr(c2 + 1), 0, 3, item.buttons)) return false;
    return true;
  }
  return false;
}

void ParseScript(const std::string& text) {
  constexpr std::string_view blanks = " \t\r\n";
  std::size_t i = 0;
  while ((i = text.find_first_not_of(blanks, i)) != std::string::npos) {
    const std::size_t j = std::min(text.find_first_of(blanks, i), text.size());
    const std::string_view word(text.data() + i, j - i);
    Item item;
    if (!ParseItem(word, item)) {
      std::fprintf(stderr, "%sbad script item \"%.*s\"\n", State.prefix.c_str(), static_cast<int>(word.size()),
                   word.data());
      std::fflush(stderr);
      EndProcess(HeadlessBadRun);
    }
    State.script.push_back(std::move(item));
    i = j;
  }
}

// A screen pixel as the fraction the driver takes (without a picture, a
// position in the mouse's range).
void PointerFraction(int x, int y, double& fx, double& fy) {
  const HostScreen* s = HostCurrentScreen();
  if (s != nullptr && s->width > 0) {
    fx = HostPixelFraction(x, s->width);
    fy = HostPixelFraction(y, s->height);
    return;
  }
  const MouseDrvStateView m = MouseDrvState();
  fx = HostPixelFraction(x - m.minX, m.maxX - m.minX + 1);
  fy = HostPixelFraction(y - m.minY, m.maxY - m.minY + 1);
}

void Feed(const Item& item) {
  switch (item.kind) {
    case ItemKind::Keys:
      for (const HostPcKey& k : item.keys) ConPushKey(k.ascii, k.scan);
      break;
    case ItemKind::Mouse: {
      double fx = 0, fy = 0;
      PointerFraction(item.x, item.y, fx, fy);
      MouseDrvHardwareEvent(fx, fy, item.buttons, item.absolute);
      break;
    }
    case ItemKind::Wait:
      State.clockMs += static_cast<std::uint64_t>(item.ms);
      break;
    case ItemKind::Close:
      DosRequestBreak();
      break;
  }
}

// ---- the picture

void KeepPicture(const HostScreen& s) { HostKeepPicture(State.last, s); }

// ---- the report

void EndTone() {
  if (State.toneHz > 0) State.tones.push_back(HeadlessTone{State.toneHz, State.toneStart, State.clockMs - State.toneStart});
  State.toneHz = 0;
}

// The picture asked for with pngPath, written; false (after a message) when it
// was asked for and is not written.
bool WritePicture() {
  if (State.pngPath.empty()) return true;
  if (State.last.width <= 0) {
    std::fprintf(stderr, "%sno picture to write to %s: graphics never opened\n", State.prefix.c_str(),
                 State.pngPath.c_str());
    return false;
  }
  const HostScreen last{State.last.width, State.last.height, State.last.pixels.data(), State.last.palette.data(),
                        static_cast<int>(State.last.palette.size())};
  const bool toOutput = State.pngPath == "-";
  if (toOutput ? State.pngOut != nullptr && PngWriteStream(last, State.pngOut) : PngWrite(last, State.pngPath))
    return true;
  std::fprintf(stderr, "%scannot write the picture to %s\n", State.prefix.c_str(),
               toOutput ? "the standard output" : State.pngPath.c_str());
  return false;
}

// Writes the picture and the report once; false when the picture asked for is not written.
bool WriteReport() {
  if (State.reported) return State.pictureWritten;
  State.reported = true;
  EndTone();
  const HostScreen* s = HostCurrentScreen();
  const bool graphicsOpen = State.open && s != nullptr && s->width > 0;
  if (graphicsOpen) KeepPicture(*s);
  State.pictureWritten = WritePicture();
  if (State.reportFd < 0) return State.pictureWritten;
  HeadlessReport r;
  r.cwd = DosGetCurrentDirectory();
  r.tones = State.tones;
  r.graphicsOpen = graphicsOpen;
  r.width = State.last.width;
  r.height = State.last.height;
  r.pixels = State.last.pixels;
  r.palette = State.last.palette;
  HeadlessReportWrite(State.reportFd, r);
  ::close(State.reportFd);
  State.reportFd = -1;
  return State.pictureWritten;
}

// The status a run ends with: a picture asked for and not written fails a run
// that would have succeeded; one lost on its way to the standard output is lost
// output, whatever the run's status.
int RunStatus(int status, bool pictureWritten) {
  if (!pictureWritten && State.pngPath == "-" && State.last.width > 0) return DosOutputLost;
  return status == 0 && !pictureWritten ? HeadlessBadRun : status;
}

// The process ends with _exit, past the sanitizer's own check at exit: the
// leak check runs here instead, so a leak fails the run.
void CheckLeaks() {
#if LUMAPLOT_LEAK_CHECK
  __lsan_do_leak_check();
#endif
}

void AtExit() {
  if (!WriteReport()) {
    std::fflush(nullptr);
    EndProcess(RunStatus(0, false));
  }
}

// ---- the back end

bool OpenScreen(int, int) {
  State.open = State.display;
  return State.display;
}

void CloseScreen() {
  const HostScreen* s = HostCurrentScreen();
  if (s != nullptr) KeepPicture(*s);
  State.open = false;
}

void Present(const HostScreen&, HostRows) {}

void Pump(bool idle) {
  if (!idle) return;
  if (State.script.empty()) {
    std::fprintf(stderr, "%sthe script is exhausted while the program waits for input\n", State.prefix.c_str());
    DosExit(HeadlessScriptExhausted);
  }
  const Item item = std::move(State.script.front());
  State.script.pop_front();
  Feed(item);
}

void Tone(int hz) {
  if (hz == State.toneHz) return;
  EndTone();
  if (hz > 0) {
    State.toneHz = hz;
    State.toneStart = State.clockMs;
  }
}

void Delay(int ms) {
  if (ms > 0) State.clockMs += static_cast<std::uint64_t>(ms);
}

void Shutdown(int status) {
  const bool pictureWritten = WriteReport();
  std::fflush(nullptr);
  CheckLeaks();
  EndProcess(RunStatus(status, pictureWritten));
}

const HostBackend Backend = {OpenScreen, CloseScreen, Present, Pump, Tone, Delay, Shutdown};

}  // namespace

void HeadlessStart(const HeadlessConfig& config) {
  State = Headless{};
  State.display = config.display;
  State.reportFd = config.reportFd;
  State.pngPath = config.pngPath;
  State.prefix = config.machine.messagePrefix;
  // While graphics is open, standard output is diverted: the picture goes to
  // the standard output the run was started with.
  if (State.pngPath == "-") {
    const int out = DosDup(1);
    State.pngOut = out < 0 || DosSetRawMode(out) != 0 ? nullptr : ::fdopen(out, "wb");
    if (State.pngOut == nullptr && out >= 0) ::close(out);
  }
  ParseScript(config.script);
  static bool atExitSet = false;
  if (!atExitSet) {
    atExitSet = true;
    std::atexit(AtExit);
  }
  MachineStart(Backend, config.machine);
}

