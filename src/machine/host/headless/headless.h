// The headless host, for tests: input from a script, a virtual clock, a record
// of speaker tones, and the picture kept for reading back.
//
// Script: whitespace-separated items, read in order; one item is fed each time
// the program polls for input and nothing is pending (HostPoll's idle pump).
//   'text'        the characters between the outer quotes, each a key (no blanks
//                 inside; use sp). ''' is a single quote.
//   ret esc tab bs sp     Return 13, Esc 27, Tab 9, Backspace 8, a blank
//   key:N         the character with code N, 1..255
//   ext:N         an extended key: 0 then scan code N, 1..255 (ext:72 is Up)
//   home up pgup left right end down pgdn ins del f1..f10   extended keys by name
//                 (names in lower case)
//   alt:L         Alt with letter L, either case (alt:q is 0, 16)
//   mouse:X,Y[,B] the pointer moves to screen pixel (X, Y) with buttons B
//                 (bit 0 left, bit 1 right; default 0). Before graphics opens,
//                 X and Y are the mouse driver's own units.
//   touch:X,Y[,B] the same from a finger or a pen: the position goes there even
//                 where the last event was (a mouse's press there keeps the
//                 position the program set)
//   wait:MS       the clock advances MS milliseconds
//   close         the window is closed (a break)
// When the script is exhausted while the program waits for input, the run ends
// with status HeadlessScriptExhausted and a message on the standard error stream,
// after the report is written as at any exit.
//
// The clock starts at 0 and moves only by delays and wait items. A tone lasts
// from ConSound to the next change of frequency, ConNoSound or the exit.
// At exit (DosExit, or a plain exit) the report goes to reportFd: the current
// directory, the tones, and the picture, the one still open or else the last one
// graphics closed on (see report.h). DosExit ends the process with _exit, after
// the leak check of a sanitizer build.
//
// Offers: HeadlessConfig, HeadlessStart, HeadlessTone, LUMAPLOT_LEAK_CHECK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/start/start.h"

// A sanitizer build with the leak checker: the run's end checks for leaks.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define LUMAPLOT_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(LUMAPLOT_LEAK_CHECK)
#define LUMAPLOT_LEAK_CHECK 1
#endif
#ifndef LUMAPLOT_LEAK_CHECK
#define LUMAPLOT_LEAK_CHECK 0
#endif

constexpr int HeadlessScriptExhausted = 125;
// A bad script item; or a picture asked for (pngPath) and not written, in a run
// that would otherwise have ended with 0.
constexpr int HeadlessBadRun = 2;

struct HeadlessConfig {
  MachineConfig machine;
  std::string script;
  bool display = true;   // false: the host cannot show graphics
  int reportFd = -1;     // when >= 0, the report is written here at exit (see harness)
  std::string pngPath;   // when set, the final picture is written here as PNG at exit ("-": standard output)
};

struct HeadlessTone {
  int hz;
  std::uint64_t startMs;
  std::uint64_t durationMs;
};

// Builds the machine on the headless host. A bad script item ends the run with
// a message (status HeadlessBadRun).
void HeadlessStart(const HeadlessConfig& config);

// The tones that have ended so far.
