// The floating-point runtime of the emulated PC: the math library with its error
// hook, and the FPU's faults on the basic operations.
//
// Math library: FpAcos .. FpPow compute as the C library does; an argument error
// fills an FpException record (System V style) and calls the installed hook. The
// function returns the record's retval, which the hook may change. With no hook
// the default retval is returned.
//
// FPU faults: FpAdd, FpSub, FpMul, FpDiv, FpSqr compute as the FPU does and
// report a fault to the installed handler: an infinite result from finite
// operands is an overflow, a NaN from non-NaN operands an invalid operation, a
// finite non-zero number divided by zero a division by zero. A delivery
// uninstalls the handler (as a signal does). With no handler the process ends
// with a message. The denormal-operand fault is never raised.
//
// In the program's use neither the hook nor the handler returns: it ends the
// program or throws to a recovery point, so everything between must be
// exception-safe.
//
// Offers: FpException, FpSetMathErrHook, FpSetFaultHandler, the functions.
#pragma once

enum FpErrorType { FpDomain = 1, FpSing = 2, FpOverflow = 3, FpUnderflow = 4, FpTLoss = 5, FpPLoss = 6 };

enum FpFaultCode {
  FpFaultIntOverflow = 126,
  FpFaultIntDivZero = 127,
  FpFaultInvalid = 129,
  FpFaultDenormal = 130,
  FpFaultZeroDivide = 131,
  FpFaultOverflow = 132,
  FpFaultUnderflow = 133,
  FpFaultPrecision = 134,
  FpFaultExplicit = 140,
};

struct FpException {
  int type;          // FpErrorType
  const char* name;  // the function as the C library spells it: "sqrt", "log10", ...
  double arg1;
  double arg2;
  double retval;
};

using FpMathErrHook = int (*)(FpException* e);
using FpFaultHandler = void (*)(int faultCode);

void FpSetMathErrHook(FpMathErrHook hook);  // nullptr: none
void FpSetFaultHandler(FpFaultHandler handler);
FpFaultHandler FpGetFaultHandler();

double FpAcos(double x);
double FpAsin(double x);
double FpAtan(double x);
double FpCos(double x);
double FpExp(double x);
double FpLog(double x);
double FpLog10(double x);
double FpSin(double x);
double FpSqrt(double x);
double FpTan(double x);
double FpPow(double x, double y);

// Reports a fault as the FPU would: to the handler, once, then uninstalls it.
void FpRaiseFault(int faultCode);

namespace fpdetail {
inline bool IsNan(double v) { return v != v; }
inline bool IsInf(double v) { return v - v != v - v && v == v; }
}  // namespace fpdetail

inline double FpCheck(double a, double b, double r) {
  if (fpdetail::IsNan(r) && !fpdetail::IsNan(a) && !fpdetail::IsNan(b)) FpRaiseFault(FpFaultInvalid);
  else if (fpdetail::IsInf(r) && !fpdetail::IsInf(a) && !fpdetail::IsInf(b) && !fpdetail::IsNan(a) && !fpdetail::IsNan(b))
    FpRaiseFault(FpFaultOverflow);
  return r;
}
inline double FpAdd(double a, double b) { return FpCheck(a, b, a + b); }
inline double FpSub(double a, double b) { return FpCheck(a, b, a - b); }
inline double FpMul(double a, double b) { return FpCheck(a, b, a * b); }
inline double FpSqr(double a) { return FpCheck(a, a, a * a); }
inline double FpDiv(double a, double b) {
  if (b == 0 && a == a && a != 0 && !fpdetail::IsInf(a)) {
    FpRaiseFault(FpFaultZeroDivide);
    return a / b;
  }
  return FpCheck(a, b, a / b);
}
