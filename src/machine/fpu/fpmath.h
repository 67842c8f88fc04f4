// The floating-point runtime of the emulated PC: the math library with its error
// hook, and the FPU's faults on the basic operations.
//
// Math library: FpAcos .. FpPow compute as the C library does; an argument error
// fills an FpException record (System V style) and calls the installed hook. The
// function returns the record's retval, which the hook may change (the hook's
// own return value is not used). With no hook the default retval is returned:
// NaN for a domain error, the signed infinity for a singularity or an overflow,
// 0 for a total loss of significance. A result that underflows is returned
// as it is, without a report.
//
// Errors reported (type, name):
//   acos, asin      |x| > 1                               FpDomain
//   sqrt            x < 0                                  FpDomain
//   log, log10      x < 0: FpDomain;  x == 0: FpSing
//   exp             finite x, infinite result              FpOverflow
//   pow             x < 0, y finite and not whole: FpDomain;  x == 0, y < 0: FpSing;
//                   finite x and y, infinite result: FpOverflow
//   sin, cos, tan   |x| >= 2^63 (infinities included)      FpTLoss
// A NaN argument gives NaN without a report.
//
// FPU faults: FpAdd, FpSub, FpMul, FpDiv, FpSqr compute as the FPU does and
// report a fault to the installed handler: an infinite result from finite
// operands is an overflow, a NaN from non-NaN operands an invalid operation, a
// finite non-zero number divided by zero a division by zero. A delivery
// uninstalls the handler (as a signal does). With no handler the process ends
// with a message on the standard error stream and exit status 1. The
// denormal-operand fault is never raised. A handler that returns gets the
// operation's IEEE result.
//
// In the program's use neither the hook nor the handler returns: it ends the
// program or throws to a recovery point, so everything between must be
// exception-safe.
//
// Offers: FpException, FpSetMathErrHook, FpSetFaultHandler, the functions,
// FpFaultMessage, FpErrorMessage.
#pragma once

#include <cmath>
#include <string>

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

// The message for a fault code ("numeric overflow"); nullptr for a code that
// has none (the denormal operand among them).
const char* FpFaultMessage(int faultCode);
// The message for a math library error record: its class word, "err, func. "
// and the function's name ("DOMAIN err, func. sqrt").
std::string FpErrorMessage(const FpException& e);

using FpMathErrHook = int (*)(FpException* e);
using FpFaultHandler = void (*)(int faultCode);

void FpSetMathErrHook(FpMathErrHook hook);  // nullptr: none
FpMathErrHook FpGetMathErrHook();
void FpSetFaultHandler(FpFaultHandler handler);  // nullptr: none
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
// Whether FpPow is the pow that glibc and musl share, within the error bound its
// source documents (0.54 ulp; 0.512 for |x| in 2^-7..2^7 and |y| <= 3), which
// a caller may build on. Windows' C library documents none.
#ifdef _WIN32
constexpr bool FpPowIsBounded = false;
#else
constexpr bool FpPowIsBounded = true;
#endif

// Reports a fault as the FPU would: to the handler, once, then uninstalls it.
void FpRaiseFault(int faultCode);

// The result r of an operation on a and b, after the FPU's checks.
inline double FpCheck(double a, double b, double r) {
  if (std::isfinite(r)) return r;
  if (std::isnan(a) || std::isnan(b)) return r;
  if (std::isnan(r)) FpRaiseFault(FpFaultInvalid);
  else if (std::isfinite(a) && std::isfinite(b)) FpRaiseFault(FpFaultOverflow);
  return r;
}
inline double FpAdd(double a, double b) { return FpCheck(a, b, a + b); }
inline double FpSub(double a, double b) { return FpCheck(a, b, a - b); }
inline double FpMul(double a, double b) { return FpCheck(a, b, a * b); }
inline double FpSqr(double a) { return FpCheck(a, a, a * a); }
inline double FpDiv(double a, double b) {
  if (b == 0 && std::isfinite(a) && a != 0) {
    FpRaiseFault(FpFaultZeroDivide);
    return a / b;
  }
  return FpCheck(a, b, a / b);
}
