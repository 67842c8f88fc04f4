// Text entry and messages at the bottom of the menu window: a message that
// waits for the user, and the one-line editor.
//
// Offers: EditKey, InsertMode, PressReturn, WaitingMessage, LineEdit, ReadEditKey.
#pragma once

#include <cstddef>

enum EditKey : int {
  EditLeft = 256,
  EditRight = 257,
  EditEnter = 258,
  EditDelete = 259,
  EditInsert = 260,
  EditBackspace = 261,
  EditEscape = 262,
  EditHome = 263,
  EditEnd = 264,
};

extern bool InsertMode;

// Shows message and "Press Return:", waits for a key or a mouse button, erases both.
void PressReturn(const char* message);
// The message PressReturn shows while it waits; null at any other time.
const char* WaitingMessage();

// Edits the zero-terminated text in place at world (x, y) until Return; the
// text never grows past capacity bytes, its terminating zero included.
void LineEdit(double x, double y, char* text, std::size_t capacity, int color);

int ReadEditKey();
