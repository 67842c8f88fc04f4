// Runs a whole program in a fresh process on the headless host and collects
// what came out: exit status, standard error, tones and the final screen.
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

// The final picture: colour numbers per pixel (width 0 when graphics was closed
// at the end: then `last` holds the picture as it was when it closed).
struct Screen {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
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
  std::optional<std::string> path;                // PATH for the run (unset: unchanged)
  HeadlessConfig host;                            // machine and script
  std::function<int(int, char**)> entry;          // the program to run
};

struct Outcome {
  int status = -1;           // exit status; 128 + signal when killed
  std::string err;           // standard error text
  std::string out;           // standard output text (what was not diverted)
  std::vector<HeadlessTone> tones;
  Screen screen;             // the picture at the end, or when graphics closed
  std::string dir;           // the run's directory (kept until the test ends)
  std::string finalCwd;      // the current directory when the process ended
};

Outcome RunScenario(const Scenario& scenario);

// Text drawn with the built-in font read back from the picture.
// The characters of the cell row whose top-left pixel is (x, y), up to n of them
// ('?' where a cell matches no glyph).
std::string ReadTextAt(const Screen& s, int x, int y, int n);
// Every place where text appears whole, in one colour; empty when nowhere.
std::vector<TextHit> FindText(const Screen& s, const std::string& text);

bool WritePng(const Screen& s, const std::string& path);
