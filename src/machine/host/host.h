// The host: what shows the emulated PC to the world.
//
// The emulated PC (graphics adapter, keyboard, speaker, mouse, clock) is a front
// of our own; a host is one interchangeable back end behind it: the SDL2 window
// for users, the headless host for tests, the web page. The machine's modules call
// the installed back end through HostBackend; a back end feeds input into them
// through ConPushKey (console.h), MouseDrvHardwareEvent (mousedrv.h) and
// DosRequestBreak (dos.h), and only from inside its pump().
//
// This front lies below the modules and calls none of them; the machine's
// assembly (machine/start/start.h) installs the back end here.
//
// Offers: HostColour, HostRows, HostKeptPicture, HostSameFrame, HostKeepPicture,
// HostKeepChangedRows, HostBackend, HostInstall, Host, HostPoll, HostSetScreen,
// HostMarkWritten, HostPointerSet.
#pragma once

#include <cstdint>
#include <vector>

struct HostRgb {
  std::uint8_t r, g, b;
  bool operator==(const HostRgb&) const = default;
};

// The adapter's picture: one colour number per pixel, row after row.
struct HostScreen {
  int width = 0;
  int height = 0;
  const std::uint8_t* pixels = nullptr;
  const HostRgb* palette = nullptr;  // `colors` entries
  int colors = 0;
};

// The colour of a colour number: through the palette; a number past its end, or
// no palette at all, shows as a grey of that number.
HostRgb HostColour(const HostScreen& screen, std::uint8_t n);

// A band of a picture's rows: first .. end - 1 (none when end <= first).
struct HostRows {
  int first = 0, end = 0;
  bool operator==(const HostRows&) const = default;
};

// A copy of a picture as a host last showed it, so that it shows only what changed.
struct HostKeptPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<HostRgb> palette;
};
// Whether the screen has the kept picture's size and palette: then only its rows can differ.
bool HostSameFrame(const HostKeptPicture& kept, const HostScreen& screen);
// Keeps the whole screen (nothing for a screen without pixels).
void HostKeepPicture(HostKeptPicture& kept, const HostScreen& screen);
// For a screen of the same frame, of which only the rows `rows` can differ
// from the kept picture: the rows from the first to the last that differ,
// first .. end - 1, taken into the kept picture. False when none differ.
bool HostKeepChangedRows(HostKeptPicture& kept, const HostScreen& screen, HostRows rows, int& first, int& end);

struct HostBackend {
  // Graphics mode on, with a picture of this size; false when the host cannot show graphics.
  bool (*openScreen)(int width, int height);
  // Graphics mode off; the picture named with HostSetScreen is still valid during the call.
  void (*closeScreen)();
  // Show the picture (called when the program waits for input and the picture
  // changed). Only the rows `written` were written since the last present
  // (all of them after a new screen): the others are as they were then.
  void (*present)(const HostScreen& screen, HostRows written);
  // Deliver pending input into the machine. idle: the program polls and nothing is
  // pending; a window may block briefly here, the headless host feeds its script.
  void (*pump)(bool idle);
  void (*tone)(int hz);  // speaker on at hz; 0 = off
  void (*delay)(int ms);
  // The process is about to end with this status (the standard streams are
  // flushed). A host may end the process itself here.
  void (*shutdown)(int status);
  // May be null. The program set the mouse driver's position (function 4): it is
  // now at (fx, fy), fractions of the screen as MouseDrvHardwareEvent takes them.
  // A host whose pointer is the system's own moves it there, and reports its next
  // event at that place with these same fractions, so movements continue from it.
  void (*pointerSet)(double fx, double fy) = nullptr;
};

// Installs the back end. keyWaiting (required) tells whether the keyboard holds
// a key already (then a poll never waits).
void HostInstall(const HostBackend& backend, bool (*keyWaiting)());

const HostBackend& Host();

// One poll for input: runs the back end's pump; when nothing is pending and the
// poll before delivered nothing either (the program has answered its input),
// presents a changed picture and pumps once more as idle. DosIdle calls this.
void HostPoll();

// The graphics library names the picture to present (nullptr when graphics
// closes; a new one counts as written whole) and marks the rows it writes,
// first .. end - 1, whenever it writes pixels.
void HostSetScreen(const HostScreen* screen);
const HostScreen* HostCurrentScreen();
void HostMarkWritten(int first, int end);


// For the machine's front modules: a host delivered a key or a mouse event.
void HostNoteInput();
// For the mouse driver: the program set the position; tells the back end, if it listens.
void HostPointerSet(double fx, double fy);
