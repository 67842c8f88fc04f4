// The operations of evaluation that are more than one runtime call, shared by
// the tree walk (expr_eval.cpp) and the compiled program (expr_compile.cpp), so
// that both compute every result, substitute and error the same way.
//
// Offers: ExprAbs, ExprMin, ExprMax, ExprToInt16, ExprDivide, ExprRemainder.
#pragma once

#include <cstdint>

#include "machine/fpu/fpmath.h"

// The substitute of a division by zero: a × 1e10, with EvalDivByZero left pending.
double ExprDivByZero(double a);
// The substitute of a remainder by zero: a itself, with EvalDivByZero left pending.
double ExprModByZero(double a);

inline double ExprAbs(double v) { return v > 0 ? v : -v; }
inline double ExprMin(double a, double b) { return b < a ? b : a; }
inline double ExprMax(double a, double b) { return b >= a ? b : a; }

// A whole number as the 16-bit remainder takes it: truncated toward zero, its
// low 16 bits as a signed integer. The FPU cannot convert a NaN or an infinity
// and reports an invalid operation.
int ExprToInt16(double v);

// a / b, where b was computed before a.
inline double ExprDivide(double a, double b) { return b == 0 ? ExprDivByZero(a) : FpDiv(a, b); }

// a % q, where q = ExprToInt16(b) was taken before a was computed. The remainder
// of -32768 by -1 is 0 (the 16-bit division would overflow).
inline double ExprRemainder(double a, int q) {
  if (q == 0) return ExprModByZero(a);
  return static_cast<double>(ExprToInt16(a) % q);
}
