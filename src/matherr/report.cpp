// The report of a curve's math error: the evaluator's division by zero before
// a trapped error, which then stays pending for a later report.
#include "matherr/report.h"

#include "expr/expr.h"
#include "gui/screen.h"
#include "matherr/matherr.h"

void ReportCurveError() {
  const char* message = ExprTakeEvalError() == EvalDivByZero ? "Div by zero" : TakeMathError();
  if (message == nullptr) return;
  WorldText("Math Error:", -0.9, -0.8);
  WorldText(message, -0.9, -0.9);
}
