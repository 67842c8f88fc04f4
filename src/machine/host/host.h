// The host: what shows the emulated PC to the world.
//
// The emulated PC (graphics adapter, keyboard, speaker, mouse, clock) is a front
// of our own; a host is one interchangeable back end behind it: the SDL2 window
// for users, the headless host for tests. The front modules call the installed
// back end through HostBackend; a back end feeds input into the front through
// ConPushKey (console.h), MouseDrvHardwareEvent (mousedrv.h) and DosRequestBreak
// (dos.h), and only from inside its pump().
//
// Offers: HostBackend, MachineConfig, MachineStart, Host, HostPoll, HostSetScreen,
// HostMarkDirty, HostTicks.
#pragma once

#include <cstdint>
#include <vector>

struct HostRgb {
  std::uint8_t r, g, b;
};

// The adapter's picture: one colour number per pixel, row after row.
struct HostScreen {
  int width = 0;
  int height = 0;
  const std::uint8_t* pixels = nullptr;
  const HostRgb* palette = nullptr;  // `colors` entries
  int colors = 0;
};

// What the machine is made of; a host fills it in before the machine starts.
struct MachineConfig {
  int adapter = 9;               // BGI driver number detectgraph reports; negative: no adapter
  bool mouseDriver = true;       // a driver answers on interrupt 33h
  bool mouseVectorIret = false;  // without a driver: 33h points at a bare IRET (CFh) instead of null
  int dosMajor = 5;              // DOS version, major part
  int dosMinor = 0;
  std::vector<int> occupiedVectors;  // interrupt vectors some other resident program holds
};

struct HostBackend {
  const char* name;
  // Graphics mode on, with a picture of this size; false when the host cannot show graphics.
  bool (*openScreen)(int width, int height);
  // Graphics mode off; the picture named with HostSetScreen is still valid during the call.
  void (*closeScreen)();
  // Show the picture (called when the program waits for input and the picture changed).
  void (*present)(const HostScreen& screen);
  // Deliver pending input into the machine. idle: the program polls and nothing is
  // pending; a window may block briefly here, the headless host feeds its script.
  void (*pump)(bool idle);
  void (*tone)(int hz);  // speaker on at hz; 0 = off
  void (*delay)(int ms);
  std::uint64_t (*ticksMs)();
  // The process is about to end with this status (the standard streams are
  // flushed). A host may end the process itself here.
  void (*shutdown)(int status);
};

// Installs the back end and builds the machine from the configuration:
// interrupt vectors, mouse driver, DOS version. Call once, before the program runs.
void MachineStart(const HostBackend& backend, const MachineConfig& config);
const MachineConfig& MachineConfiguration();

const HostBackend& Host();

// One poll for input: runs the back end's pump; when nothing is pending, presents
// a changed picture and pumps once more as idle. The console calls this.
void HostPoll();

// The graphics library names the picture to present (nullptr when graphics closes)
// and marks it changed after drawing.
void HostSetScreen(const HostScreen* screen);
const HostScreen* HostCurrentScreen();
void HostMarkDirty();

std::uint64_t HostTicks();

// For the machine's front modules: a host delivered a key or a mouse event.
void HostNoteInput();
