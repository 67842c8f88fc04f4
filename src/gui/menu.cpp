// Pop-up menus: the framed column of entries in the menu window, the arrow
// pointer moved by keys or the mouse, the hot keys, the yes/no question and
// the speaker beep.
#include "gui/menu.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gui/screen.h"
#include "machine/bgi/graphics.h"
#include "machine/console/console.h"
#include "machine/base/ascii.h"
#include "machine/dos/dos.h"
#include "mouse/mouse.h"
#include "shell/shell.h"

// Lays a menu out from a fixed top edge, so its length moves only the bottom, then lets the user
// choose by pointer position or first letter. DrawMenu draws the frame and texts and stores the
// array's address, the count and a mask of non-empty entries; MenuSelect works from these later,
// so the array must stay alive until then. MenuSelect loops over PickPoint, which moves the
// pointer by keys or mouse and hands back a world point, with the last key in LastKey.
MenuEntry YesNoMenu[3] = {
    {14, "                   "},
    {5, "Yes"},
    {5, "No"},
};
// PickPoint resets this to 1 before it waits, so a click with no key before it reaches MenuSelect
// as a value that matches no printable first letter.
int LastKey = 1;

namespace {

// Geometry of every menu, in world units.
constexpr double FrameLeft = 1.225;
constexpr double FrameRight = 1.975;
constexpr double TextCentre = 1.6;
constexpr double MenuTop = 0.94;
constexpr double TitleHeight = 0.2;
constexpr double RowHeight = 0.13;
constexpr int FrameColor = 4;

// The pointer image is 25 pixels square; its lower half may leave the screen.
constexpr int PointerReachX = 24;
constexpr int PointerReachY = 12;

// Bottom edge of the menu in world units, which DrawMenu sets before the frame and texts use it:
// two entries give 0.94 - 0.26 - 0.2 = 0.48.
double MenuBase = MenuTop - TitleHeight;
const MenuEntry* CurrentMenu = nullptr;
int CurrentCount = 0;
std::uint16_t SelectableMask = 0;
const MenuEntry* Choosing = nullptr;  // the menu MenuSelect offers while it waits

// Both scales must be positive because PixelsToMouse divides by them.
bool MouseInUse() { return Mouse != 0 && MouseScaleX > 0.0 && MouseScaleY > 0.0; }

void Move(std::int16_t* px, std::int16_t* py, int dx, int dy) {
  *px = DosInt16(*px + dx);
  *py = DosInt16(*py + dy);
}

std::int16_t Clamp(int v, int low, int high) { return DosInt16(v < low ? low : v > high ? high : v); }

// Pixels to mouse units and back; the scales are pixels per mouse unit.
int PixelsToMouse(int pixels, double scale) { return static_cast<int>(std::trunc(pixels / scale)); }

int MouseToPixels(int units, double scale) {
  const double v = std::trunc(units * scale);
  return v > 32767.0 ? 32767 : v < -32768.0 ? -32768 : static_cast<int>(v);
}

void PlaceMouseAtPointer() {
  MouseSetPosition(PixelsToMouse(PointerX, MouseScaleX), PixelsToMouse(PointerY, MouseScaleY));
}

void PutPointer(int x, int y) {
  // XOR drawing undoes itself: a second call at the same place restores the pixels beneath, so
  // every draw needs one matching erase.
  if (!PointerImage.empty()) putimage(x, y, PointerImage.data(), XOR_PUT);
}

// The entry's text, at most its 20 characters even when a caller left no
// terminator in them.
void EntryText(const MenuEntry& entry, char (&out)[sizeof entry.Text + 1]) {
  const void* end = std::memchr(entry.Text, '\0', sizeof entry.Text);
  const std::size_t n = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - entry.Text)
                                       : sizeof entry.Text;
  std::memcpy(out, entry.Text, n);
  out[n] = '\0';
}

}  // namespace

void DrawMenuFrame(int count, int color) {
  linesettingstype savedLine{};
  getlinesettings(&savedLine);
  setlinestyle(SOLID_LINE, 0, FrameThickness);
  SetDrawColor(color);
  const double top = MenuBase + RowHeight * count + TitleHeight;
  WorldMoveTo(FrameLeft, MenuBase);
  WorldLineTo(FrameLeft, top);
  WorldLineTo(FrameRight, top);
  WorldLineTo(FrameRight, MenuBase);
  WorldLineTo(FrameLeft, MenuBase);
  for (int i = 1; i <= count; ++i) {
    WorldMoveTo(FrameLeft, MenuBase + RowHeight * i);
    WorldLineTo(FrameRight, MenuBase + RowHeight * i);
  }
  setlinestyle(savedLine.linestyle, savedLine.upattern, savedLine.thickness);
}

std::uint16_t DrawMenuEntries(int count, const MenuEntry* menu) {
  textsettingstype savedText{};
  gettextsettings(&savedText);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, TextCharSize);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  std::uint16_t mask = 0, bit = 1;
  for (int i = 0; i <= count; ++i) {
    char text[sizeof menu[i].Text + 1];
    EntryText(menu[i], text);
    // Heights count up from MenuBase but entries run down from the title, hence count - i: with
    // two entries, entry 1 sits at 0.48 + 1.4 * 0.13 = 0.662, inside its row of 0.61 to 0.74.
    const double centre = i == 0 ? MenuBase + (count + 0.7) * RowHeight : MenuBase + (count - i + 0.4) * RowHeight;
    SetDrawColor(menu[i].Color);
    WorldText(text, TextCentre, centre);
    if (i >= 1) {
      // An empty text leaves its bit clear, so its row is drawn but the pointer cannot choose it.
      if (text[0] != '\0') mask = static_cast<std::uint16_t>(mask | bit);
      bit = static_cast<std::uint16_t>(bit << 1);
    }
  }
  settextstyle(savedText.font, savedText.direction, savedText.charsize);
  settextjustify(savedText.horiz, savedText.vert);
  return mask;
}

std::uint16_t DrawMenu(int count, MenuEntry* menu, bool clearFirst) {
  viewporttype saved{};
  getviewsettings(&saved);
  if (menu == nullptr || count < 0 || count > MenuMaxEntries) return 0;
  MenuBase = MenuTop - RowHeight * count - TitleHeight;
  SelectMenuWindow();
  if (clearFirst) ClearMenuWindow();
  DrawMenuFrame(count, FrameColor);
  const std::uint16_t mask = DrawMenuEntries(count, menu);
  CurrentMenu = menu;
  CurrentCount = count;
  SelectableMask = mask;
  if (!clearFirst) RestoreViewport(saved);
  return mask;
}

// Digits move the pointer by 10 pixels, extended keys by 1. A letter also returns true, because it
// may be a hot key that MenuSelect reads from LastKey. PickPoint limits the new position to the
// screen.
bool PointerKey(std::int16_t* px, std::int16_t* py) {
  const int key = ConReadKey();
  LastKey = key;
  switch (key) {
    case '1': Move(px, py, -10, 10); return false;
    case '2': Move(px, py, 0, 10); return false;
    case '3': Move(px, py, 10, 10); return false;
    case '4': Move(px, py, -10, 0); return false;
    case '6': Move(px, py, 10, 0); return false;
    case '7': Move(px, py, -10, -10); return false;
    case '8': Move(px, py, 0, -10); return false;
    case '9': Move(px, py, 10, -10); return false;
    case 13:
    case 10: return true;
    // A 0 announces an extended key, whose scan code is the next read; LastKey keeps the 0.
    case 0: break;
    default: return AsciiIsLetter(key);
  }
  switch (ConReadKey()) {
    case ScanHome: Move(px, py, -1, -1); break;
    case ScanUp: Move(px, py, 0, -1); break;
    case ScanPgUp: Move(px, py, 1, -1); break;
    case ScanLeft: Move(px, py, -1, 0); break;
    case ScanRight: Move(px, py, 1, 0); break;
    case ScanEnd: Move(px, py, -1, 1); break;
    case ScanDown: Move(px, py, 0, 1); break;
    case ScanPgDn: Move(px, py, 1, 1); break;
    case ScanAltQ: ExitProgram(0);
    default: break;
  }
  return false;
}

void PickPoint(double* x, double* y) {
  viewporttype saved{};
  getviewsettings(&saved);
  SelectFullScreen();

  LastKey = 1;
  // Where the image stands now, kept apart from PointerX and PointerY so that the erase hits the
  // old place after they change.
  int drawnX = PointerX, drawnY = PointerY;
  PutPointer(drawnX, drawnY);
  const bool mouse = MouseInUse();
  if (mouse) PlaceMouseAtPointer();

  bool pick = false;
  while (!pick) {
    bool moved = false;
    if (mouse && MouseEventPending() != 0) {
      std::int16_t mx = 0, my = 0, buttons = 0;
      MouseGetEvent(&mx, &my, &buttons);
      PointerX = DosInt16(MouseToPixels(mx, MouseScaleX));
      PointerY = DosInt16(MouseToPixels(my, MouseScaleY));
      pick = (buttons & 1) != 0;
      moved = true;
    }
    // A key waits for the next round when the mouse has just picked, so that
    // neither the click nor the key is lost.
    if (!pick && ConKeyWaiting()) {
      pick = PointerKey(&PointerX, &PointerY);
      if (mouse) PlaceMouseAtPointer();
      moved = true;
    }
    if (!moved) continue;
    PointerX = Clamp(PointerX, 0, ScreenMaxX - PointerReachX);
    PointerY = Clamp(PointerY, 0, ScreenMaxY - PointerReachY);
    PutPointer(drawnX, drawnY);
    drawnX = PointerX;
    drawnY = PointerY;
    PutPointer(drawnX, drawnY);
  }
  PutPointer(drawnX, drawnY);

  PixelToWorld(PointerX, PointerY, x, y);
  RestoreViewport(saved);
  if (mouse) {
    ConDelay(250);
    // Events that arrive in the quarter second after the pick, such as the button's release, are
    // dropped so that the next wait does not take them.
    MouseFlushEvents();
  }
}

int MenuSelect() {
  if (CurrentMenu == nullptr) return 0;
  // The menu is the one offered while the choice is asked, whichever way MenuSelect returns.
  struct Offered {
    Offered() { Choosing = CurrentMenu; }
    ~Offered() { Choosing = nullptr; }
  } offered;
  for (;;) {
    if (MouseInUse()) MouseFlushEvents();
    double x = 0.0, y = 0.0;
    PickPoint(&x, &y);
    int key = LastKey;
    if (AsciiIsLower(key)) key = key - 'a' + 'A';

    int matches = 0, match = 0;
    for (int i = 1; i <= CurrentCount; ++i) {
      const unsigned char first = static_cast<unsigned char>(CurrentMenu[i].Text[0]);
      // The test for 0 keeps empty entries from matching when LastKey is 0 after an extended key.
      if (first != 0 && first == key) {
        ++matches;
        match = i;
      }
    }
    if (matches >= 2) {
      Beep(2000, 100);
      Beep(500, 100);
      continue;
    }
    if (matches == 1) return match;

    // A letter that starts no entry comes here too and picks by position, as Return does.
    if (x >= FrameLeft && x <= FrameRight) {
      // Truncation turns the height into a row: y = 0.55 gives 1 - (0.55 - 0.74) / 0.13 = 2.46, so
      // row 2, while y = 0.80 in the title gives 0 and is refused. Rows below the last entry fail
      // on their clear mask bit.
      const int k = static_cast<int>(std::trunc(1.0 - (y - MenuTop + TitleHeight) / RowHeight));
      if (k >= 1 && k <= MenuMaxEntries && (SelectableMask & (1u << (k - 1))) != 0) return k;
    }
  }
}

const MenuEntry* MenuChoosing() { return Choosing; }

// Row 1 lies at 0.94 - 0.2 - 0.065 = 0.675, which MenuSelect's formula turns into 1.5 and so back
// into row 1.
void MenuRowPixel(int row, int* px, int* py) {
  // Rows are counted down from the title, whatever the menu's length.
  WorldToPixel(TextCentre, MenuTop - TitleHeight - (row - 0.5) * RowHeight, px, py);
}

bool ConfirmYesNo(const char* question) {
  ClearMenuWindow();
  std::snprintf(YesNoMenu[0].Text, sizeof YesNoMenu[0].Text, "%s", question != nullptr ? question : "");
  DrawMenu(2, YesNoMenu, true);
  // The yes/no menu is now the current one, so a caller must draw its own menu again before its
  // next MenuSelect.
  const int choice = MenuSelect();
  ClearMenuWindow();
  return choice == 1;
}

void Beep(int frequency, int durationMs) {
  ConSound(frequency);
  ConDelay(durationMs);
  ConNoSound();
}
