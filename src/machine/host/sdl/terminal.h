// The terminal as the console's keyboard while no window is open.
//
// TermStart puts standard input, when it is the terminal of a foreground process,
// into raw mode without echo (output is left as it is, so lines still end
// properly) and restores the terminal at exit, on DosExit through the host's
// shutdown, and on the signals that end or stop the process. When standard input
// is no terminal, or ends, no key can come: the console is told at once
// (ConSetInputEnded), so that a start from a desktop launcher never waits.
//
// On Windows (terminal_windows.cpp) the console is read the same way, as key
// events without line editing or echo; its mode is restored at exit and when it
// is closed. Ctrl-C and Ctrl-Break ask the program for a break (DosRequestBreak),
// as DOS raises it; a second one before the program took the first ends the
// process.
//
// Keys are decoded as a PC keyboard gives them: characters as themselves, Delete
// (127) as Backspace 8, the cursor, editing and function keys of the usual
// terminal escape sequences as 0 and their PC scan code, Esc followed by a
// letter as Alt with that letter.
//
// Offers: TermStart, TermPump, TermInputEnded, TermRestore, TermDecode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/host/keys.h"

void TermStart();
// Reads what the terminal has into the console: without waiting, or when idle
// with a short wait for the first byte.
void TermPump(bool idle);
bool TermInputEnded();
void TermRestore();  // the terminal as it was; safe to call any number of times

// Decodes terminal bytes into keys and returns how many bytes it used. An escape
// sequence cut off at the end is left unused unless `final` says no more bytes
// are coming; then a lone Esc is the Esc key and an unfinished sequence is Esc
// followed by its characters.
std::size_t TermDecode(const unsigned char* bytes, std::size_t count, bool final, std::vector<HostPcKey>& keys);
