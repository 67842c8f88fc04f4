// The web host: the emulated PC in a web page, built with emscripten.
//
// The machine is the one its configuration describes; of its identity the page
// takes the saved pictures' name (F12 and "Save PNG" download NAME-001.png, ...).
// The picture goes into the page's canvas at the adapter's own resolution, the
// palette applied; keys, mouse and the speaker come and go through the page's
// side of the host (web_host.js), which queues the browser's events. The
// program's waits yield to the browser (the browser suspends it, JSPI, or
// asyncify unwinds it, as the build is): an idle poll sleeps until an
// event arrives or a short time has passed.
//
// The page or the executable may hand over keys before the user's first (a
// link's function): they are fed one at a time, each when the program polls
// with nothing pending, as a user would type them; the user's own events wait
// behind them, and until the executable has handed over all it has.
//
// The page's address and its text to copy are services the host offers: the
// executable sets them (WebHostSetAddress, WebHostSetCopyText) and reads the
// address the page was opened with (WebHostAddress); what they mean is the
// executable's.
//
// Offers: WebHostStart, WebHostAddress, WebHostSetAddress, WebHostSetCopyText,
// WebHostHandOver, WebHostNotice.
#pragma once

#include <cstdint>
#include <string>

#include "machine/start/start.h"

// Builds the machine of the configuration on the web host. Call once, first
// thing in main. `handOver`, when given, is called each time the program waits
// for input with no handed-over key left, from its first wait on (graphics are
// open by then), until it returns false: it may hand over keys and return true
// to be called again once they are taken.
void WebHostStart(const MachineConfig& config, bool (*handOver)() = nullptr);

// The part of the page's address after '#', as the browser gives it (empty
// when there is none).
std::string WebHostAddress();
// Makes `fragment` the part after '#' of the page's address, in place of the
// one in the history (no reload); empty leaves the address without one.
void WebHostSetAddress(const std::string& fragment);
// The text the page offers to copy, and shows as text beside the picture.
void WebHostSetCopyText(const std::string& text);
// A key handed over before the user's own input (see above).
void WebHostHandOver(std::uint8_t ascii, std::uint8_t scan);
// A line shown on the page for the user.
void WebHostNotice(const std::string& text);
