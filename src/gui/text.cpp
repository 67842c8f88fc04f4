// Text entry and messages: PressReturn, LineEdit, ReadEditKey, InsertMode.
#include "gui/text.h"

#include <cstdint>
#include <cstring>

#include "gui/menu.h"
#include "gui/screen.h"
#include "machine/bgi/graphics.h"
#include "machine/console/console.h"
#include "mouse/mouse.h"
#include "shell/shell.h"

bool InsertMode = true;

namespace {

const char* Waiting = nullptr;  // PressReturn's message while it waits

constexpr double MessageX = 1.25;
constexpr double MessageY = -0.8;
constexpr double PromptY = -0.9;
constexpr const char* PromptText = "Press Return:";

// The editor starts scrolling when the cursor passes this column, and then
// keeps this many characters in view left of the cursor.
constexpr std::size_t ScrollColumn = 15;
constexpr std::size_t ScrollLead = 10;

void BeepRefused() { Beep(1000, 100); }

void DrawMessage(const char* message, int color) {
  SetDrawColor(color);
  WorldText(message, MessageX, MessageY);
  WorldText(PromptText, MessageX, PromptY);
}

// The line from the first character shown, and the cursor mark over the
// cursor's character.
void DrawEditLine(const char* shown, double x, double y, int offset, int cw, int color, int markColor) {
  SetDrawColor(color);
  WorldText(shown, x, y);
  SetDrawColor(markColor);
  WorldMoveTo(x, y);
  moverel(offset * cw, 0);
  outtext(InsertMode ? "_" : "-");
}

// The text being edited: its buffer, the characters in it and the cursor's
// place (0 .. length).
struct EditedLine {
  char* text;
  std::size_t capacity, length, cursor;
};

// A character typed at the cursor: inserted, or over the cursor's character in
// overtype mode; refused with a beep when the text would outgrow its buffer.
void TypeCharacter(EditedLine& e, char c) {
  const bool grows = InsertMode || e.cursor == e.length;
  if (grows && e.length + 1 > e.capacity - 1) {
    BeepRefused();
    return;
  }
  if (InsertMode) {
    std::memmove(e.text + e.cursor + 1, e.text + e.cursor, e.length - e.cursor + 1);
  } else if (e.cursor == e.length) {
    e.text[e.cursor + 1] = '\0';
  }
  e.text[e.cursor] = c;
  if (grows) ++e.length;
  ++e.cursor;
}

// An editing key: the cursor moves, a character goes, the mode changes or the
// text is emptied; a move or deletion past an end beeps.
void ApplyEditKey(EditedLine& e, int key) {
  switch (key) {
    case EditLeft:
      if (e.cursor == 0) BeepRefused(); else --e.cursor;
      break;
    case EditRight:
      if (e.cursor == e.length) BeepRefused(); else ++e.cursor;
      break;
    case EditDelete:
      if (e.cursor == e.length) {
        BeepRefused();
      } else {
        std::memmove(e.text + e.cursor, e.text + e.cursor + 1, e.length - e.cursor);
        --e.length;
      }
      break;
    case EditBackspace:
      if (e.cursor == 0) {
        BeepRefused();
      } else {
        std::memmove(e.text + e.cursor - 1, e.text + e.cursor, e.length - e.cursor + 1);
        --e.cursor;
        --e.length;
      }
      break;
    case EditInsert: InsertMode = !InsertMode; break;
    case EditEscape:
      e.text[0] = '\0';
      e.length = 0;
      e.cursor = 0;
      break;
    case EditHome: e.cursor = 0; break;
    case EditEnd: e.cursor = e.length; break;
    default: break;
  }
}

}  // namespace

void PressReturn(const char* message) {
  if (message == nullptr) message = "";
  DrawMessage(message, 4);
  const bool mouse = Mouse != 0;
  if (mouse) MouseFlushEvents();
  bool answered = false;
  Waiting = message;
  while (!answered) {
    if (ConKeyWaiting()) {
      ShellWaitKey();
      answered = true;
    }
    if (mouse && MouseEventPending() != 0) {
      std::int16_t mx = 0, my = 0, buttons = 0;
      MouseGetEvent(&mx, &my, &buttons);
      if (buttons != 0) answered = true;
    }
  }
  Waiting = nullptr;
  DrawMessage(message, 0);
}

const char* WaitingMessage() { return Waiting; }

int ReadEditKey() {
  for (;;) {
    const int c = ConReadKey();
    switch (c) {
      case 13:
      case 10: return EditEnter;
      case 8: return EditBackspace;
      case 27: return EditEscape;
      case 0: break;
      default:
        if (c >= 32 && c <= 126) return c;
        continue;
    }
    // A 0 with nothing after it means no key can come any more: the edit ends
    // rather than waiting for ever.
    if (!ConKeyWaiting()) return EditEnter;
    switch (ConReadKey()) {
      case ScanHome: return EditHome;
      case ScanLeft: return EditLeft;
      case ScanRight: return EditRight;
      case ScanEnd: return EditEnd;
      case ScanIns: return EditInsert;
      case ScanDel: return EditDelete;
      default: break;
    }
  }
}

void LineEdit(double x, double y, char* text, std::size_t capacity, int color) {
  if (text == nullptr || capacity == 0) return;
  viewporttype savedView{};
  getviewsettings(&savedView);
  SelectMenuWindow();
  textsettingstype savedText{};
  gettextsettings(&savedText);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, TextCharSize);
  const int cw = textwidth("1");

  // A text that does not end within the buffer is cut to fit it.
  EditedLine line{text, capacity, 0, 0};
  while (line.length + 1 < capacity && text[line.length] != '\0') ++line.length;
  text[line.length] = '\0';
  for (;;) {
    const std::size_t first = line.cursor > ScrollColumn ? line.cursor - ScrollLead : 0;
    const int offset = static_cast<int>(line.cursor - first);
    DrawEditLine(text + first, x, y, offset, cw, color, MaxColor);
    const int key = ReadEditKey();
    DrawEditLine(text + first, x, y, offset, cw, 0, 0);
    if (key == EditEnter) break;
    if (key >= 32 && key <= 126) {
      TypeCharacter(line, static_cast<char>(key));
    } else {
      ApplyEditKey(line, key);
    }
  }

  settextstyle(savedText.font, savedText.direction, savedText.charsize);
  settextjustify(savedText.horiz, savedText.vert);
  RestoreViewport(savedView);
}
