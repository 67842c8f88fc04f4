// The evaluator: the value of a tree at the current parameter values, every
// operation computed by the floating-point runtime; division and remainder by
// zero give a substitute result and leave EvalDivByZero pending. This walk is
// the reference that the compiled program (expr_compile.cpp) follows.
//
// Offers: ExprEval, ExprTakeEvalError, and the shared operations of expr_ops.h.
#include <cmath>

#include "expr/expr.h"
#include "expr/expr_ops.h"
#include "machine/fpu/fpmath.h"

namespace {

constexpr double DivByZeroFactor = 1e10;

std::int16_t evalError = 0;

}  // namespace

double ExprDivByZero(double a) {
  evalError = EvalDivByZero;
  return FpMul(a, DivByZeroFactor);
}

double ExprModByZero(double a) {
  evalError = EvalDivByZero;
  return a;
}

int ExprToInt16(double v) {
  if (!std::isfinite(v)) {
    FpRaiseFault(FpFaultInvalid);
    return 0;
  }
  double low = std::fmod(std::trunc(v), 65536.0);  // exact, in (-65536, 65536)
  if (low < 0) low += 65536.0;
  const int bits = static_cast<int>(low);
  return bits >= 32768 ? bits - 65536 : bits;
}

double ExprEval(const ExprNode* tree) {
  if (tree == nullptr) return 0.0;
  switch (tree->Code) {
    case OpAbs: return ExprAbs(ExprEval(tree->Right));
    case OpArcCos: return FpAcos(ExprEval(tree->Right));
    case OpArcSin: return FpAsin(ExprEval(tree->Right));
    case OpArcTan: return FpAtan(ExprEval(tree->Right));
    case OpCos: return FpCos(ExprEval(tree->Right));
    case OpExp: return FpExp(ExprEval(tree->Right));
    case OpLn: return FpLog(ExprEval(tree->Right));
    case OpLog: return FpLog10(ExprEval(tree->Right));
    case OpSin: return FpSin(ExprEval(tree->Right));
    case OpSqr: return FpSqr(ExprEval(tree->Right));
    case OpSqrt: return FpSqrt(ExprEval(tree->Right));
    case OpTan: return FpTan(ExprEval(tree->Right));
    case OpNegate: return -ExprEval(tree->Right);
    case OpNumber: return tree->Value;
    case OpParameter: {
      const double n = tree->Value;
      return n >= 0 && n <= 25 ? ParamValues[static_cast<int>(n)] : 0.0;
    }
    case OpDiv: {
      const double b = ExprEval(tree->Right);
      return ExprDivide(ExprEval(tree->Left), b);
    }
    case OpMod: {
      const int q = ExprToInt16(ExprEval(tree->Right));
      return ExprRemainder(ExprEval(tree->Left), q);
    }
    case OpPower: {
      const double b = ExprEval(tree->Right);
      return FpPow(ExprEval(tree->Left), b);
    }
    default: break;
  }
  if (tree->Code < OpPlus || tree->Code > OpMax) return 0.0;
  const double a = ExprEval(tree->Left);
  const double b = ExprEval(tree->Right);
  switch (tree->Code) {
    case OpPlus: return FpAdd(a, b);
    case OpMinus: return FpSub(a, b);
    case OpMult: return FpMul(a, b);
    case OpMin: return ExprMin(a, b);
    case OpMax: return ExprMax(a, b);
    default: return 0.0;
  }
}

std::int16_t ExprTakeEvalError() {
  const std::int16_t code = evalError;
  evalError = 0;
  return code;
}
