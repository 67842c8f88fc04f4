// The program shell: the current function definition, the program-wide
// settings, and the one orderly way out.
//
// Offers: FunctionKind, FunctionSet, the settings, ExitProgram,
// FunctionSetInit, UpdateDerivativeCaptions, MainMenu, VersionBanner,
// ShellWaitKey.
#pragma once

#include <cstdint>
#include <string>

#include "expr/expr.h"
#include "gui/menu.h"

using Bool16 = std::int16_t;  // 16-bit boolean: non-zero is true
constexpr Bool16 TrueInit = -1;  // an initial true value has all bits set

enum FunctionKind : std::int16_t { KindNone = 0, KindParametric = 1, KindExplicit = 2 };

constexpr int FunctionTextSize = 1024;

struct FunctionSet {
  ExprNode* XTrees[4];
  ExprNode* YTrees[4];
  char XTexts[4][FunctionTextSize];
  char YTexts[4][FunctionTextSize];
  std::int16_t Kind;
  double Xmin, Xmax, Ymax, Tmin, Tmax;
};

struct DrawnExtentRecord {
  double Xmin, Xmax, Ymax;
};

extern Bool16 Mouse;
extern std::int16_t GraphDriver;
extern std::int16_t NumOfSamples;
extern Bool16 AutoScale;
extern Bool16 ShowCurve[4];
extern DrawnExtentRecord DrawnExtent;
extern std::string StartDirectory;
extern const char* const VersionBanner;
extern MenuEntry MainMenu[10];

// Restores the screen, the mouse interrupt and the start directory, then ends
// the process with code.
[[noreturn]] void ExitProgram(int code);

// No function: every tree absent, every text empty, the ranges -1..1.
void FunctionSetInit(FunctionSet& f);

void UpdateDerivativeCaptions(MenuEntry* menu, const Bool16* flags);

// Waits for one key press (an extended key is taken whole); returns at once
// when no key can come.
void ShellWaitKey();
