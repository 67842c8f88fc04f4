// The shell's shared part, below every other program module but the engine:
// the current function definition, the program-wide settings, and the one
// orderly way out.
//
// The way out is the program's only call upwards: ExitProgram closes the
// graphics (gui) and the mouse (mouse), whatever module ends the program.
//
// Offers: Bool16, TrueInit, FunctionKind, FunctionSet, DrawnExtentRecord, the
// settings, StartDirectory, ExitProgram, ExitWithMessage, FunctionSetInit,
// ShellWaitKey, ShellSetChangeHook, ShellChanged.
#pragma once

#include <cstdint>
#include <string>

#include "expr/expr.h"

using Bool16 = std::int16_t;  // 16-bit boolean: non-zero is true
constexpr Bool16 TrueInit = -1;  // an initial true value has all bits set

enum FunctionKind : std::int16_t { KindNone = 0, KindParametric = 1, KindExplicit = 2 };

constexpr int FunctionTextSize = 1024;

// The function and its derivatives: index 0 the function, 1 to 3 its derivatives,
// each a tree and its printed text. XTyped and YTyped hold the function's text
// as the user typed it (in Get Function, or a link through its keys), which
// reads back as the very tree of level 0; they are empty for a function the
// program made (Deriv -> Func.) and for none.
struct FunctionSet {
  ExprNode* XTrees[4];
  ExprNode* YTrees[4];
  char XTexts[4][FunctionTextSize];
  char YTexts[4][FunctionTextSize];
  char XTyped[FunctionTextSize];
  char YTyped[FunctionTextSize];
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

// Restores the screen, the mouse interrupt and the start directory, then ends
// the process with code.
[[noreturn]] void ExitProgram(int code);
// A fatal error: graphics closed, so the line is read on a text screen, the
// line written on the standard error stream as it is, then ExitProgram(code).
[[noreturn]] void ExitWithMessage(int code, const char* line);

// No function: every tree absent, every text empty, the ranges -1..1.
void FunctionSetInit(FunctionSet& f);

// Waits for one key press (an extended key is taken whole); returns at once
// when no key can come.
void ShellWaitKey();

// The picture changed (a redraw, a derivative drawn or taken away): ShellChanged
// calls the hook the executable set, if any, which may tell its host.
void ShellSetChangeHook(void (*hook)());
void ShellChanged();
