// The floating-point runtime: the math library over the C++ standard library's
// functions, with the argument and result checks that report to the error hook,
// and the delivery of FPU faults.
#include "machine/fpu/fpmath.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "machine/dos/dos.h"

namespace {

// Math errors are found by testing a wrapper's arguments, or an infinite result, and go to
// MathError, where the installed hook may replace the value the wrapper returns. FPU faults take a
// separate path: FpRaiseFault calls the fault handler, or prints a message and ends the process
// when there is none. Both pointers are process-wide, but only a fault clears its own, so the
// handler must be set again before the next fault.
FpMathErrHook mathErrHook = nullptr;
FpFaultHandler faultHandler = nullptr;

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
// From this magnitude on the FPU's sin, cos and tan have no significant bits left.
constexpr double TLossLimit = 9223372036854775808.0;  // 2^63

double MathError(int type, const char* name, double arg1, double arg2, double retval) {
  // The record lives in this stack frame, so a hook must not keep the pointer after it returns.
  FpException e{type, name, arg1, arg2, retval};
  if (mathErrHook != nullptr) mathErrHook(&e);
  return e.retval;
}

bool TotalLoss(double x) { return std::fabs(x) >= TLossLimit; }

// A finite argument with an infinite result: an overflow.
double CheckOverflow(const char* name, double x, double y, double r) {
  // An infinite argument may rightly give infinity, so only finite ones count: exp(710) is
  // reported, exp of infinity is not. One-argument callers pass 0 for y.
  if (std::isinf(r) && std::isfinite(x) && std::isfinite(y)) return MathError(FpOverflow, name, x, y, r);
  return r;
}

// Each word ends in a blank because FpErrorMessage appends "err, func. " directly. FpPLoss has no
// case and gives "Undef. ".
const char* ErrorClassWord(int type) {
  switch (type) {
    case FpDomain: return "DOMAIN ";
    case FpSing: return "SING ";
    case FpOverflow: return "O.F. ";
    case FpUnderflow: return "U.F. ";
    case FpTLoss: return "TLOSS ";
    default: return "Undef. ";
  }
}

}  // namespace

const char* FpFaultMessage(int faultCode) {
  switch (faultCode) {
    case FpFaultIntOverflow: return "integer overflow";
    case FpFaultIntDivZero: return "integer divide by zero";
    case FpFaultInvalid: return "invalid operation";
    case FpFaultZeroDivide: return "division by zero";
    case FpFaultOverflow: return "numeric overflow";
    case FpFaultUnderflow: return "numeric underflow";
    case FpFaultPrecision: return "precision lost";
    case FpFaultExplicit: return "explicit signal";
    default: return nullptr;
  }
}

std::string FpErrorMessage(const FpException& e) {
  std::string message = ErrorClassWord(e.type);
  message += "err, func. ";
  if (e.name != nullptr) message += e.name;
  return message;
}

void FpSetMathErrHook(FpMathErrHook hook) { mathErrHook = hook; }
FpMathErrHook FpGetMathErrHook() { return mathErrHook; }
void FpSetFaultHandler(FpFaultHandler handler) { faultHandler = handler; }
FpFaultHandler FpGetFaultHandler() { return faultHandler; }

void FpRaiseFault(int faultCode) {
  FpFaultHandler handler = faultHandler;
  // Cleared before the call, since the handler may throw; a handler installed from inside the call
  // therefore stays in place.
  faultHandler = nullptr;
  if (handler != nullptr) {
    handler(faultCode);
    return;
  }
  const char* message = FpFaultMessage(faultCode);
  std::fprintf(stderr, "Floating point error: %s (fault %d), no handler installed\n",
               message != nullptr ? message : "unnamed fault", faultCode);
  DosExit(1);
}

double FpAcos(double x) {
  // A NaN fails both comparisons and passes through std::acos unreported.
  if (x < -1 || x > 1) return MathError(FpDomain, "acos", x, 0, Nan);
  return std::acos(x);
}

double FpAsin(double x) {
  if (x < -1 || x > 1) return MathError(FpDomain, "asin", x, 0, Nan);
  return std::asin(x);
}

double FpAtan(double x) { return std::atan(x); }

double FpCos(double x) {
  if (TotalLoss(x)) return MathError(FpTLoss, "cos", x, 0, 0);
  return std::cos(x);
}

double FpSin(double x) {
  if (TotalLoss(x)) return MathError(FpTLoss, "sin", x, 0, 0);
  return std::sin(x);
}

double FpTan(double x) {
  if (TotalLoss(x)) return MathError(FpTLoss, "tan", x, 0, 0);
  return std::tan(x);
}

double FpExp(double x) { return CheckOverflow("exp", x, 0, std::exp(x)); }

double FpLog(double x) {
  if (x < 0) return MathError(FpDomain, "log", x, 0, Nan);
  // Negative zero also lands here, as it is not below 0 but equals it.
  if (x == 0) return MathError(FpSing, "log", x, 0, -Inf);
  return std::log(x);
}

double FpLog10(double x) {
  if (x < 0) return MathError(FpDomain, "log10", x, 0, Nan);
  if (x == 0) return MathError(FpSing, "log10", x, 0, -Inf);
  return std::log10(x);
}

double FpSqrt(double x) {
  if (x < 0) return MathError(FpDomain, "sqrt", x, 0, Nan);
  return std::sqrt(x);
}

double FpPow(double x, double y) {
  // pow(-8, 0.5) is refused, pow(-8, 3) goes on to give -512. A NaN differs from its own trunc, so
  // without isfinite it would be reported as a domain error.
  if (x < 0 && std::isfinite(y) && y != std::trunc(y)) return MathError(FpDomain, "pow", x, y, Nan);
  // Must come before CheckOverflow, which would report this infinity as an overflow. std::pow
  // supplies its sign: pow(-0.0, -3) is negative infinity.
  if (x == 0 && y < 0) return MathError(FpSing, "pow", x, y, std::pow(x, y));
  return CheckOverflow("pow", x, y, std::pow(x, y));
}
