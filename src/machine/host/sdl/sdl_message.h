// A start that ends with a message, seen from a desktop: started from a menu,
// the program's standard error stream goes to a log that nobody reads. While
// that stream is no terminal, what is written on it is also kept (the stream
// still gets every byte, and a failed write still fails); when the process
// then ends with a failure status after writing something, a message box
// shows it.
//
// Offers: SdlMessagesStart, SdlMessagesEnd, SdlMessageBoxShow, SdlSetMessageBox.
#pragma once

#include <string>

// Begins keeping what is written on the standard error stream from now on
// (only where it is no terminal, and only where the C library lets the
// stream be wrapped: glibc).
void SdlMessagesStart();

// The process ends with this status: when it is not 0 and something was kept,
// shows that text (its last few kilobytes) in a message box with this title.
void SdlMessagesEnd(int status, const std::string& title);

// What shows the box; SDL's simple message box unless a test puts its own.
using SdlMessageBoxShow = void (*)(const char* title, const char* text);
void SdlSetMessageBox(SdlMessageBoxShow show);
