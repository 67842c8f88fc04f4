// Pop-up menus in the menu window, chosen with an arrow pointer driven by the
// keys or the mouse, or by hot key; the yes/no question; the speaker beep.
//
// Offers: MenuEntry, DrawMenu, MenuSelect, ConfirmYesNo, PickPoint, PointerKey,
// Beep, YesNoMenu.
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

std::uint16_t DrawMenu(int count, MenuEntry* menu, bool clearFirst);
int MenuSelect();
bool ConfirmYesNo(const char* question);
void PickPoint(double* x, double* y);
bool PointerKey(std::int16_t* px, std::int16_t* py);
void Beep(int frequency, int durationMs);

extern MenuEntry YesNoMenu[3];
extern int LastKey;
