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
void DrawLine(const char* shown, double x, double y, int offset, int cw, int color, int markColor) {
  SetDrawColor(color);
  WorldText(shown, x, y);
  SetDrawColor(markColor);
  WorldMoveTo(x, y);
  moverel(offset * cw, 0);
  outtext(InsertMode ? "_" : "-");
}

}  // namespace

void PressReturn(const char* message) {
  if (message == nullptr) message = "";
  DrawMessage(message, 4);
  const bool mouse = Mouse != 0;
  if (mouse) MouseFlushEvents();
  bool answered = false;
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
  DrawMessage(message, 0);
}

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
  std::size_t length = 0;
  while (length + 1 < capacity && text[length] != '\0') ++length;
  text[length] = '\0';
  std::size_t cursor = 0;
  for (;;) {
    const std::size_t first = cursor > ScrollColumn ? cursor - ScrollLead : 0;
    const int offset = static_cast<int>(cursor - first);
    DrawLine(text + first, x, y, offset, cw, color, MaxColor);
    const int key = ReadEditKey();
    DrawLine(text + first, x, y, offset, cw, 0, 0);

    if (key >= 32 && key <= 126) {
      const char c = static_cast<char>(key);
      const bool grows = InsertMode || cursor == length;
      if (grows && length + 1 > capacity - 1) {
        BeepRefused();
        continue;
      }
      if (InsertMode) {
        std::memmove(text + cursor + 1, text + cursor, length - cursor + 1);
      } else if (cursor == length) {
        text[cursor + 1] = '\0';
      }
      text[cursor] = c;
      if (grows) ++length;
      ++cursor;
      continue;
    }
    switch (key) {
      case EditLeft:
        if (cursor == 0) BeepRefused(); else --cursor;
        break;
      case EditRight:
        if (cursor == length) BeepRefused(); else ++cursor;
        break;
      case EditDelete:
        if (cursor == length) {
          BeepRefused();
        } else {
          std::memmove(text + cursor, text + cursor + 1, length - cursor);
          --length;
        }
        break;
      case EditBackspace:
        if (cursor == 0) {
          BeepRefused();
        } else {
          std::memmove(text + cursor - 1, text + cursor, length - cursor + 1);
          --cursor;
          --length;
        }
        break;
      case EditInsert: InsertMode = !InsertMode; break;
      case EditEscape:
        text[0] = '\0';
        length = 0;
        cursor = 0;
        break;
      case EditHome: cursor = 0; break;
      case EditEnd: cursor = length; break;
      default: break;
    }
    if (key == EditEnter) break;
  }

  settextstyle(savedText.font, savedText.direction, savedText.charsize);
  settextjustify(savedText.horiz, savedText.vert);
  RestoreViewport(savedView);
}
