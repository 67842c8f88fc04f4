// The evaluator: the value of a tree at the current parameter values, every
// operation computed by the floating-point runtime; division and remainder by
// zero give a substitute result and leave EvalDivByZero pending.
//
// Offers: ExprEval, ExprTakeEvalError.
#include <cmath>

#include "expr/expr.h"
#include "machine/fpu/fpmath.h"

namespace {

constexpr double DivByZeroFactor = 1e10;

std::int16_t evalError = 0;

// A whole number as the 16-bit remainder takes it: truncated toward zero,
// its low 16 bits as a signed integer. The FPU cannot convert a NaN or an
// infinity and reports an invalid operation.
int ToInt16(double v) {
  if (!std::isfinite(v)) {
    FpRaiseFault(FpFaultInvalid);
    return 0;
  }
  double low = std::fmod(std::trunc(v), 65536.0);  // exact, in (-65536, 65536)
  if (low < 0) low += 65536.0;
  const int bits = static_cast<int>(low);
  return bits >= 32768 ? bits - 65536 : bits;
}

}  // namespace

double ExprEval(const ExprNode* tree) {
  if (tree == nullptr) return 0.0;
  switch (tree->Code) {
    case OpAbs: {
      const double v = ExprEval(tree->Right);
      return v > 0 ? v : -v;
    }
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
      const double a = ExprEval(tree->Left);
      if (b == 0) {
        evalError = EvalDivByZero;
        return FpMul(a, DivByZeroFactor);
      }
      return FpDiv(a, b);
    }
    case OpMod: {
      const int q = ToInt16(ExprEval(tree->Right));
      const double a = ExprEval(tree->Left);
      if (q == 0) {
        evalError = EvalDivByZero;
        return a;
      }
      return static_cast<double>(ToInt16(a) % q);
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
    case OpMin: return b < a ? b : a;
    case OpMax: return b >= a ? b : a;
    default: return 0.0;
  }
}

std::int16_t ExprTakeEvalError() {
  const std::int16_t code = evalError;
  evalError = 0;
  return code;
}
