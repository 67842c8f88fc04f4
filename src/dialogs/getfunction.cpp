// The Get Function dialog: an explicit function Y(x) or a parametric curve
// X(t), Y(t) entered with its interval, the first derivative made the
// function, redraw and help; math faults during the dialog come back to it.
#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/dialogs.h"
#include "dialogs/layout.h"
#include "expr/expr_messages.h"
#include "gui/help.h"
#include "gui/screen.h"
#include "gui/text.h"
#include "matherr/matherr.h"
#include "matherr/report.h"
#include "shell/plot.h"

// Runs the menu through which one FunctionSet is edited and redrawn until the user leaves. A new
// function goes into level 0 through EnterFunction and ReadFunctionText, UpdateDerivatives
// rebuilds the levels above it, and the choices that change or redraw the curves end in one shared
// RedrawAll. While the trap is set to recover, a math fault arrives as MathTrapped in the outer
// loop of GetFunctionDialog, which reports it and starts the menu again with the set as the fault
// left it. Tree pointers must therefore be either owned or null wherever a fault can occur.
MenuEntry GetFunctionMenu[8] = {
    {14, "Get Function"}, {5, "Y=F(x)"}, {5, "X=F(t), Y=F(t)"}, {5, "Deriv -> Func."},
    {2, "Redraw"},        {3, "Help"},   {0, ""},               {1, "Exit"},
};

namespace {

// The values are positions in GetFunctionMenu, where 0 is the title and 6 the empty entry;
// reordering the menu means renumbering these.
enum GetFunctionRow {
  RowExplicit = 1,
  RowParametric = 2,
  RowDerivToFunc = 3,
  RowRedraw = 4,
  RowHelp = 5,
  RowExit = 7,
};

// A function text may hold up to this position of stale bytes, which are cleared
// before the text is parsed.
constexpr std::size_t ClearedTextLength = 80;

void CopyText(char* text, std::size_t capacity, const char* from) { std::snprintf(text, capacity, "%s", from); }

// For "sin(x)" in a large buffer, bytes 6 to 79 are zeroed. A text of 80 characters or more is
// left alone, and strnlen keeps the scan inside the buffer even without a terminator.
void ClearTextTail(char* text, std::size_t capacity) {
  const std::size_t end = capacity < ClearedTextLength ? capacity : ClearedTextLength;
  for (std::size_t i = strnlen(text, capacity); i < end; ++i) text[i] = '\0';
}

// The function's own text becomes the printed form of its tree; when that
// does not fit, the text as typed stays (it reads as the same tree).
void PrintFunctionText(const ExprNode* tree, char* text) {
  char printed[FunctionTextSize];
  // ExprPrint returns the full length even when it had to cut the text, so a result below the
  // buffer size means that all of it fitted. Printing to a separate buffer keeps the typed text
  // intact otherwise.
  if (ExprPrint(tree, printed, sizeof printed) < sizeof printed) std::memcpy(text, printed, sizeof printed);
}

// Level 1 becomes level 0, trees and texts; level 1 is left absent. The new
// function is the program's, typed by no one.
void MoveDown(ExprNode* trees[4], char texts[4][FunctionTextSize], char typed[FunctionTextSize]) {
  ExprFree(trees[0]);
  trees[0] = trees[1];
  // The tree has moved, not been copied. Were this pointer kept, UpdateDerivatives would free
  // level 1 and with it the new function.
  trees[1] = nullptr;
  std::memcpy(texts[0], texts[1], FunctionTextSize);
  texts[1][0] = '\0';
  typed[0] = '\0';
}

void ShowMathFault() {
  SelectGraphWindow();
  SetDrawColor(ErrorColor);
  ReportCurveError();
}

}  // namespace

// For Y(x) a text such as x*t is refused, because t is one of the other 25 parameters.
bool UsesOtherParam(const ExprNode* tree, int allowed) {
  for (int n = 0; n < 26; ++n)
    if (n != allowed && ExprUsesParam(tree, n)) return true;
  return false;
}

void GetFunctionDialog(FunctionSet& f) {
  for (;;) {
    try {
      // Set on each pass, so that the dialog is back in recover mode after a fault, whatever mode
      // the trap was in by then.
      SetMathTrap(TrapRecover);
      DrawMenu(GetFunctionCount, GetFunctionMenu, true);
      for (;;) {
        // A break leaves only the switch and goes on to the redraw below; continue returns to the
        // menu without one.
        switch (MenuSelect()) {
          case RowExplicit:
            f.Kind = KindExplicit;
            EnterFunction(KindExplicit, f);
            UpdateDerivatives(f.Kind, f.XTrees, f.YTrees, f.XTexts, f.YTexts);
            // The printed form replaces only the working text; the user's own spelling stays in
            // YTyped.
            PrintFunctionText(f.YTrees[0], f.YTexts[0]);
            break;
          case RowParametric:
            f.Kind = KindParametric;
            EnterFunction(KindParametric, f);
            UpdateDerivatives(f.Kind, f.XTrees, f.YTrees, f.XTexts, f.YTexts);
            PrintFunctionText(f.XTrees[0], f.XTexts[0]);
            PrintFunctionText(f.YTrees[0], f.YTexts[0]);
            break;
          case RowDerivToFunc:
            MoveDown(f.XTrees, f.XTexts, f.XTyped);
            MoveDown(f.YTrees, f.YTexts, f.YTyped);
            // Failed derivatives are reported in the menu window, which the other two choices
            // select in EnterFunction.
            SelectMenuWindow();
            // Levels 2 and 3 still belong to the former function. If that was x^3, level 0 now
            // holds its first derivative, and level 1 becomes the second.
            UpdateDerivatives(f.Kind, f.XTrees, f.YTrees, f.XTexts, f.YTexts);
            break;
          case RowRedraw:
            break;
          case RowHelp:
            ShowHelp("Lumaplot.hlp", "GETFUNCTION");
            DrawMenu(GetFunctionCount, GetFunctionMenu, true);
            continue;
          case RowExit:
            // After the return the handler below no longer covers the caller, so faults must stop
            // being thrown as MathTrapped.
            SetMathTrap(TrapFatal);
            return;
          default:
            continue;
        }
        RedrawAll(f.XTrees, f.YTrees, f.XTexts, f.YTexts, &f.Xmin, &f.Xmax, &f.Ymax, f.Tmin, f.Tmax, f.Kind);
        // The curves leave the trap fatal.
        SetMathTrap(TrapRecover);
      }
    } catch (const MathTrapped&) {
      ShowMathFault();
    }
  }
}

void EnterFunction(int kind, FunctionSet& f) {
  const bool parametric = kind == KindParametric;
  double* const minimum = parametric ? &f.Tmin : &f.Xmin;
  double* const maximum = parametric ? &f.Tmax : &f.Xmax;
  SelectMenuWindow();
  SetDrawColor(LabelColor);
  WorldText("Enter Function:", DialogTextX, EnterFunctionY);
  if (parametric) {
    ExprFree(f.XTrees[0]);
    // Cleared before the prompt because a fault while reading would otherwise leave a freed
    // pointer in the set, to be freed again at the next entry.
    f.XTrees[0] = nullptr;
    ExprFree(f.YTrees[0]);
    f.YTrees[0] = nullptr;
    f.XTrees[0] = ReadFunctionText(f.XTexts[0], f.XTyped, FunctionTextSize, "Enter X(t):", "t", ParamT);
    f.YTrees[0] = ReadFunctionText(f.YTexts[0], f.YTyped, FunctionTextSize, "Enter Y(t):", "", ParamT);
  } else {
    ExprFree(f.YTrees[0]);
    f.YTrees[0] = nullptr;
    f.YTrees[0] = ReadFunctionText(f.YTexts[0], f.YTyped, FunctionTextSize, "Enter Y(x):", "", ParamX);
  }

  const char* title = parametric ? "Set T interval :" : "Set X interval :";
  SetDrawColor(LabelColor);
  WorldText(title, DialogTextX, EntryLabelY);
  char number[NumberTextSize];
  FormatNumberText(*minimum, number, sizeof number);
  // Unreadable text leaves the minimum as it was. The largest double is refused here because no
  // maximum could exceed it, and the loop for the maximum would then never end.
  do {
    PromptLine(parametric ? "T mimimum :" : "X minimum :", number, sizeof number);
  } while (!ReadNumberText(number, minimum) || !MinimumCanBeExceeded(*minimum));
  FormatNumberText(*maximum, number, sizeof number);
  for (;;) {
    PromptLine(parametric ? "T maximum :" : "X maximum :", number, sizeof number);
    // The maximum is stored before the interval is checked: with a minimum of 2, an entry of 1 is
    // written and then asked for again.
    if (ReadNumberText(number, maximum) && IntervalIsValid(*minimum, *maximum)) break;
  }
  // Text is erased by drawing the same words at the same place in the erase colour, so both calls
  // must match those that drew them.
  SetDrawColor(EraseColor);
  WorldText(title, DialogTextX, EntryLabelY);
  WorldText("Enter Function:", DialogTextX, EnterFunctionY);
}

ExprNode* ReadFunctionText(char* text, char* typed, std::size_t capacity, const char* label, const char* defaultText,
                           int allowed) {
  SetDrawColor(LabelColor);
  WorldText(label, DialogTextX, EntryLabelY);
  // Discards any earlier parse error, so that the message shown below belongs to this entry.
  ExprTakeParseError();
  ExprTree tree;
  while (!tree) {
    if (text[0] == '\0') CopyText(text, capacity, defaultText);
    PromptLine("Function = ", text, capacity);
    // Repeated after the prompt, since the user may have emptied the line.
    if (text[0] == '\0') CopyText(text, capacity, defaultText);
    ClearTextTail(text, capacity);
    // Copied before parsing, because ExprParse changes the text to upper case in place.
    const std::string asTyped(text, strnlen(text, capacity));
    tree = ExprOwn(ExprParse(text));
    if (tree) {
      if (UsesOtherParam(tree.get(), allowed)) {
        // An empty tree keeps the loop going, and the refused text stays in the buffer for the
        // next prompt.
        tree.reset();
        PressReturn("Invalid Parameters");
      } else {
        CopyText(typed, capacity, asTyped.c_str());
      }
    } else {
      SetDrawColor(ErrorColor);
      WorldText(text, DialogTextX, RefusedTextY);
      PressReturn(ParseErrorMessage(ExprTakeParseError()));
      SetDrawColor(EraseColor);
      WorldText(text, DialogTextX, RefusedTextY);
    }
  }
  SetDrawColor(EraseColor);
  WorldText(label, DialogTextX, EntryLabelY);
  // Ownership passes to the caller only here; until then a fault that leaves this function frees
  // the tree.
  return tree.release();
}
