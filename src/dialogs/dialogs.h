// The dialogs: Get Function (with the rebuilding of the derivatives) and Set
// Scale, and the prompt line they share.
//
// Offers: GetFunctionDialog, EnterFunction, ReadFunctionText, PromptLine,
// UsesOtherParam, ReadNumberText, IntervalIsValid, MinimumCanBeExceeded, FormatNumberText,
// UpdateDerivatives, SetScaleDialog,
// FormatScaleMenu, GetFunctionMenu, SetScaleMenu.
#pragma once

#include <cstddef>
#include <cstdint>

#include "expr/expr.h"
#include "gui/menu.h"
#include "shell/shell.h"

extern MenuEntry GetFunctionMenu[8];
extern MenuEntry SetScaleMenu[10];
constexpr int GetFunctionCount = 7;
constexpr int SetScaleCount = 9;
// The numbers of samples Set Scale accepts.
constexpr double ScaleMinSamples = 2.0;
constexpr double ScaleMaxSamples = 1000.0;

void GetFunctionDialog(FunctionSet& f);

// The function of `kind` read into level 0 of `f` (its trees, its texts as
// typed), then its interval: Xmin and Xmax of a function, Tmin and Tmax of a curve.
void EnterFunction(int kind, FunctionSet& f);

// True when the tree uses a parameter other than `allowed` (an entry refuses it).
bool UsesOtherParam(const ExprNode* tree, int allowed);

// Never null: asks again until the text parses and uses only the allowed
// parameter. `text` is left as the parser leaves it (upper case); `typed`, of
// the same capacity, gets the accepted text as the user typed it.
ExprNode* ReadFunctionText(char* text, char* typed, std::size_t capacity, const char* label, const char* defaultText,
                           int allowed);

void PromptLine(const char* label, char* text, std::size_t capacity);

// Reads a number as "%lf" does: leading blanks skipped, the longest prefix that
// is a decimal number taken, the rest ignored. False (and *value unchanged) when
// the text does not start with one or its value is beyond the double range.
bool ReadNumberText(const char* text, double* value);
// An interval that can be drawn: the maximum above the minimum, and the width
// between them within the double range (the mapping divides by it).
bool IntervalIsValid(double minimum, double maximum);
// False for the largest double, which no finite maximum exceeds.
bool MinimumCanBeExceeded(double minimum);
// The value as "%lf" writes it, or in a form that reads back the same when
// that does not fit the buffer.
void FormatNumberText(double value, char* text, std::size_t capacity);

void UpdateDerivatives(int kind, ExprNode* XTrees[4], ExprNode* YTrees[4], char XTexts[4][FunctionTextSize],
                       char YTexts[4][FunctionTextSize]);

void SetScaleDialog(double* Xmin, double* Xmax, double* Ymax, std::int16_t* NumOfSamples, Bool16* AutoScale,
                    double* Dmin, double* Dmax);

void FormatScaleMenu(MenuEntry* menu, double Xmin, double Xmax, double Ymax, int NumOfSamples, int AutoScale,
                     double Dmin, double Dmax);
