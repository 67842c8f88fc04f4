// Pop-up menus in the menu window, chosen with an arrow pointer driven by the
// keys or the mouse, or by hot key; the yes/no question; the speaker beep.
//
// Offers: MenuEntry, DrawMenu, DrawMenuFrame, DrawMenuEntries, MenuSelect,
// MenuChoosing, ConfirmYesNo, PickPoint, PointerKey, MenuRowPixel, Beep,
// YesNoMenu, LastKey.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct MenuEntry {
  std::int16_t Color;
  char Text[20];
};
#pragma pack(pop)
static_assert(sizeof(MenuEntry) == 22, "a menu entry is 22 bytes");

// A PopupMenu is an array of count + 1 entries; entry 0 is the title.
using PopupMenu = MenuEntry*;

constexpr int MenuMaxEntries = 14;

// Draws the menu in the menu window and makes it the one MenuSelect works on;
// returns the mask of selectable entries (bit i - 1 for entry i). A count
// above MenuMaxEntries draws nothing, returns 0 and keeps the current menu.
std::uint16_t DrawMenu(int count, MenuEntry* menu, bool clearFirst);
// The frame and the row lines, and the texts, of the menu DrawMenu is drawing.
void DrawMenuFrame(int count, int color);
std::uint16_t DrawMenuEntries(int count, const MenuEntry* menu);
// The number of the chosen entry, 1 .. count of the menu drawn last (0 when
// no menu was ever drawn).
int MenuSelect();
// The menu MenuSelect offers while it waits for the choice; null at any other time.
const MenuEntry* MenuChoosing();
// True when "Yes" was chosen; the question is cut to the title's 19 characters.
bool ConfirmYesNo(const char* question);
// The point the user picked with the pointer, in world coordinates.
void PickPoint(double* x, double* y);
// Reads one key into LastKey and moves the pointer by it; true when the key
// asks for the pick. Alt-Q ends the program.
bool PointerKey(std::int16_t* px, std::int16_t* py);
// The screen pixel where the pointer picks row `row` (1 the first below the
// title) of any menu: the middle of the row's text. Graphics must be open.
void MenuRowPixel(int row, int* px, int* py);
void Beep(int frequency, int durationMs);

extern MenuEntry YesNoMenu[3];
extern int LastKey;
