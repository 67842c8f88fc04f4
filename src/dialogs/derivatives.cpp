// The derivatives of the current function: levels 1 to 3 rebuilt from level 0,
// each from the one below, with their texts; a derivative that cannot be
// formed is reported in the menu window and left absent.
#include "dialogs/dialogs.h"
#include "dialogs/layout.h"
#include "expr/expr_messages.h"
#include "gui/screen.h"
#include "gui/text.h"

namespace {

constexpr char NoDerivHeader[] = "No Derivative for:";

// An absent level: no tree and the empty text.
void ReleaseLevel(ExprNode*& tree, char* text) {
  ExprFree(tree);
  tree = nullptr;
  text[0] = '\0';
}

// Builds one level from the one below. A failure is shown by `report` with its
// code, and the level stays absent.
template <typename Report>
void BuildLevel(const ExprNode* below, int param, ExprNode*& tree, char* text, Report report) {
  ExprTree d = ExprOwn(ExprDerive(below, param));
  const int code = ExprTakeDerivError();
  if (code != 0) {
    report(code);
    return;
  }
  ExprPrint(d.get(), text, FunctionTextSize);
  tree = d.release();
}

void ReportY(int code) {
  SetDrawColor(ErrorColor);
  WorldText(NoDerivHeader, DialogTextX, NoDerivHeaderY);
  PressReturn(DerivErrorMessage(code));
  SetDrawColor(EraseColor);
  WorldText(NoDerivHeader, DialogTextX, NoDerivHeaderY);
}

void ReportX(int code) {
  if (const char* message = XDerivErrorMessage(code)) PressReturn(message);
}

}  // namespace

void UpdateDerivatives(int kind, ExprNode* XTrees[4], ExprNode* YTrees[4], char XTexts[4][FunctionTextSize],
                       char YTexts[4][FunctionTextSize]) {
  ExprTakeDerivError();
  const bool parametric = kind == KindParametric;
  const bool builds = parametric || kind == KindExplicit;
  const int param = parametric ? ParamT : ParamX;
  // The former levels go first: a math fault that abandons the rebuild leaves
  // the levels built so far and no derivative of the former function.
  for (int level = 1; level <= 3; ++level) {
    ReleaseLevel(YTrees[level], YTexts[level]);
    if (parametric) ReleaseLevel(XTrees[level], XTexts[level]);
  }
  if (!builds) return;
  for (int level = 1; level <= 3; ++level) {
    BuildLevel(YTrees[level - 1], param, YTrees[level], YTexts[level], ReportY);
    if (parametric) BuildLevel(XTrees[level - 1], param, XTrees[level], XTexts[level], ReportX);
  }
}
