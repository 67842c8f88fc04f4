// Runs a whole program in a fresh process on the headless host and collects
// what came out: exit status, standard error, tones and the final screen.
//
// The entry runs in a child process: assertions made inside it are lost, so a
// program under test tells what it saw through its output streams and status.
// Standard input is the null device; the environment holds PATH and what the
// scenario sets, nothing of the test process's. Static data the entry uses is
// the test process's as it was at the call (the child is a fork).
//
// Offers: Scenario, Outcome, Screen, RunScenario, and reading the screen back.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "machine/host/headless/headless.h"

// A picture: colour numbers per pixel, row after row, and the palette they index.
// Width 0 when graphics never opened.
struct Screen {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<HostRgb> palette;
  int At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct TextHit {
  int x, y;   // top-left pixel of the first character
  int color;
};

struct Scenario {
  std::vector<std::string> args = {"lumaplot"};  // argv, argv[0] included
  std::map<std::string, std::string> files;       // relative path -> contents, made in a fresh directory
  std::string cwd;                                // relative to that directory; empty = it
  std::optional<std::string> path;                // PATH for the run (unset: empty, nothing on it)
  std::map<std::string, std::string> env;         // the rest of the run's environment (unset: nothing else)
  HeadlessConfig host;                            // machine and script
  std::function<int(int, char**)> entry;          // the program to run
};

struct Outcome {
  int status = -1;           // exit status; 128 + signal when killed
  std::string err;           // standard error text
  std::string out;           // standard output text (what was not diverted)
  std::vector<HeadlessTone> tones;
  Screen screen;             // the picture at the end, or as it was when graphics closed
  bool graphicsOpen = false; // graphics was still open at the end
  std::string dir;           // the run's directory (kept until the test ends)
  std::string finalCwd;      // the current directory when the process ended
  bool timedOut = false;     // killed after the wall-clock limit (the test has failed)
};

// Runs the scenario; a run that takes longer than `limitSeconds` of wall-clock
// time is killed and fails the current test. Fixture files, the working
// directory or the run itself that cannot be set up fail the test as well.
Outcome RunScenario(const Scenario& scenario, int limitSeconds = 60);

// Text drawn with the built-in font read back from the picture.
// The characters of the cell row whose top-left pixel is (x, y), up to n of them
// and no further than the picture's edge ('?' where a cell matches no glyph).
// Every pixel other than `background` is ink; a cell is a character when its
// ink is exactly that glyph's.
std::string ReadTextAt(const Screen& s, int x, int y, int n, int background = 0);
// Every place where text appears whole in one non-zero colour: in each cell the
// pixels of that colour are exactly the glyph's (other colours count as
// background, so text on a filled box is found). Empty when nowhere.
std::vector<TextHit> FindText(const Screen& s, const std::string& text);

// The pixels of `color` in the rectangle, its edges included.
int CountInRect(const Screen& s, int color, int left, int top, int right, int bottom);

// Writes the picture as a PNG (for looking at a failure).
bool WritePng(const Screen& s, const std::string& path);
// Reads an 8-bit palette PNG back as colour numbers and palette; false for any
// other kind of PNG or a file that is none.
bool ReadPalettePng(const std::string& path, Screen& s);
