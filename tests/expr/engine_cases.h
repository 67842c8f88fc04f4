// Tables of texts and what the engine makes of them, checked both inside the
// engine and through lumaplot-expr: the printed derivatives, the constructs
// without a rule, the values, and the reports of math errors and faults.
#pragma once

#include <limits>

#include "expr/expr.h"
#include "machine/fpu/fpmath.h"

// A text, its printed form, and its first, second and third derivative by X as
// printed (nullptr: that level is not pinned, nor any after it).
struct PrintedDerivative {
  const char* text;
  const char* printed;
  const char* levels[3];
};

inline constexpr PrintedDerivative PrintedDerivatives[] = {
    {"x^2", "X^2", {"X*2", "2", "0"}},
    {"x*x", "X*X", {"X*2", "2", "0"}},
    {"x+x", "(X+X)", {"2", "0", "0"}},
    {"x^3", "X^3", {"X^2*3", "X*6", "6"}},
    {"sin(x)", "sin(X)", {"cos(X)", "(-sin(X))", "(-cos(X))"}},
    {"cos(x)", "cos(X)", {"(-sin(X))", "(-cos(X))", "sin(X)"}},
    {"exp(x)", "exp(X)", {"exp(X)", "exp(X)", "exp(X)"}},
    {"ln(x)", "ln(X)", {"1/X", "-1/sqr(X)", nullptr}},
    {"1/x", "1/X", {"-1/sqr(X)", nullptr, nullptr}},
    {"sqrt(x)", "sqrt(X)", {"X^-0.5*0.5", "X^-1.5*-0.25", nullptr}},
    {"log(x)", "log(X)", {"(1/X)*0.434294", nullptr, nullptr}},
    // The second and third levels come out so only after the ten passes that
    // follow the last pass with a rewrite.
    {"arctan(x)",
     "arctan(X)",
     {"(1+sqr(X))^-1", "(X*-2)*(1+sqr(X))^-2", "((sqr(X)*(1+sqr(X))^-3)*8+-2*(1+sqr(X))^-2)"}},
    {"arcsin(x)", "arcsin(X)", {"(1-sqr(X))^-0.5", nullptr, nullptr}},
    // The negation keeps its power in parentheses of its own.
    {"arccos(x)", "arccos(X)", {"(-((1-sqr(X))^-0.5))", nullptr, nullptr}},
    {"7", "7", {"0", "0", "0"}},
    {"x*t", "X*T", {"T", "0", "0"}},
};

// A text whose derivative by X cannot be formed, the engine's code and the
// message the dialogs and the tool give for it.
struct UnderivableText {
  const char* text;
  int code;
  const char* message;
};

inline constexpr UnderivableText UnderivableTexts[] = {
    {"abs(x)", DerivAbs, "ABS function."},
    {"x min 1", DerivMin, "MIN operator."},
    {"x max 1", DerivMax, "MAX operator."},
    {"x%2", DerivMod, "MOD operator."},
    {"2^x", DerivConstExponent, "Const. Exp. only"},
    {"x^-1", DerivConstExponent, "Const. Exp. only"},
    {"x^(1/2)", DerivConstExponent, "Const. Exp. only"},
    {"sin(abs(x))", DerivAbs, "ABS function."},
    {"abs(x min 1)", DerivAbs, "ABS function."},  // no rule, so its operand is not walked
    {"abs(x)+x min 1", DerivMin, "MIN operator."},
    {"x min 1+abs(x)", DerivAbs, "ABS function."},
    {"abs(x)*(x min 1)", DerivAbs, "ABS function."},  // a product takes b' before a'
    {"(x min 1)/abs(x)", DerivMin, "MIN operator."},
    {"(x min 1)^y", DerivConstExponent, "Const. Exp. only"},  // the exponent is checked first
    {"abs(x)^2", DerivAbs, "ABS function."},
    {"abs(2)", DerivAbs, "ABS function."},  // even when constant
};

// A text's value at X = x, and whether a division by zero was recorded on the way.
struct TextValue {
  const char* text;
  double x;
  double value;
  bool divByZero;
};

inline constexpr TextValue TextValues[] = {
    {"x^2", 2, 4, false},
    {"sqr(x)", 2, 4, false},
    {"-x^2", 2, 4, false},
    {"-(x^2)", 2, -4, false},
    {"x min 1", 2, 1, false},
    {"x max 1", 2, 2, false},
    {"x min x", 2, 2, false},
    {"abs(-x)", 2, 2, false},
    {"log(100)", 2, 2, false},
    {"2^3^2", 0, 64, false},
    {"2^-1", 0, 0.5, false},
    {"8/4/2", 0, 1, false},
    {"1-2-3", 0, -4, false},
    {"x*sin(0)+cos(0)+exp(0)+tan(0)+arctan(0)+arcsin(0)+arccos(1)+ln(1)+sqrt(x)", 4, 4, false},
    {"y", 2, 0, false},  // a letter nobody set
    // remainders of whole numbers: truncation toward zero, 16-bit operands
    {"x%3", 7.9, 1, false},
    {"x%3", -7.9, -1, false},
    {"7.9%2.5", 0, 1, false},
    {"-7%2", 0, -1, false},
    {"40000%7", 0, 0, false},
    {"65541%3", 0, 2, false},
    {"x%-1", -32768, 0, false},
    {"x%7", -40000, 0, false},  // -40000 is 25536 in 16 bits
    {"7%x", -65535, 0, false},  // and -65535 is 1
    // substitute results: the dividend times 1e10, the dividend of a remainder
    {"1/x", 0, 1e10, true},
    {"0/x", 0, 0, true},
    {"5/0", 0, 5e10, true},
    {"x/0", 0, 0, true},
    {"-3/(x-x)", 1, -3e10, true},
    {"7%0", 0, 7, true},
    {"x%0.5", 2.75, 2.75, true},
    {"x%0.5", 3.25, 3.25, true},
    {"x%65536", 9, 9, true},
};

// A text that fails at X = x: the math library's record (type and function)
// or the FPU's fault, and the message the trap shows for it.
struct MathReport {
  const char* text;
  double x;
  int mathType;      // the hook's record ...
  const char* name;  // ... with the function's name
  int fault;         // or the handler's code
  const char* message;
};

inline constexpr double MathReportInf = std::numeric_limits<double>::infinity();

inline constexpr MathReport MathReports[] = {
    {"sqrt(x)", -1, FpDomain, "sqrt", 0, "DOMAIN err, func. sqrt"},
    {"1+sqrt(x-1)", 0, FpDomain, "sqrt", 0, "DOMAIN err, func. sqrt"},
    {"ln(x)", 0, FpSing, "log", 0, "SING err, func. log"},
    {"ln(x)", -1, FpDomain, "log", 0, "DOMAIN err, func. log"},
    {"log(x)", 0, FpSing, "log10", 0, "SING err, func. log10"},
    {"log(x)", -1, FpDomain, "log10", 0, "DOMAIN err, func. log10"},
    {"arccos(x)", 2, FpDomain, "acos", 0, "DOMAIN err, func. acos"},
    {"arcsin(x)", -2, FpDomain, "asin", 0, "DOMAIN err, func. asin"},
    {"exp(x)", 1000, FpOverflow, "exp", 0, "O.F. err, func. exp"},
    {"x^0.5", -8, FpDomain, "pow", 0, "DOMAIN err, func. pow"},
    {"(-8)^(1/3)", 0, FpDomain, "pow", 0, "DOMAIN err, func. pow"},
    {"x^-1", 0, FpSing, "pow", 0, "SING err, func. pow"},
    {"x^400", 10, FpOverflow, "pow", 0, "O.F. err, func. pow"},
    {"cos(x)", 1e19, FpTLoss, "cos", 0, "TLOSS err, func. cos"},
    {"sin(x)", -1e19, FpTLoss, "sin", 0, "TLOSS err, func. sin"},
    {"tan(x)", 1e19, FpTLoss, "tan", 0, "TLOSS err, func. tan"},
    {"sqr(x)", 1e200, 0, nullptr, FpFaultOverflow, "numeric overflow"},
    {"x*x", 1e200, 0, nullptr, FpFaultOverflow, "numeric overflow"},
    {"x+x", 1.7e308, 0, nullptr, FpFaultOverflow, "numeric overflow"},
    {"-(10^308)-10^308", 0, 0, nullptr, FpFaultOverflow, "numeric overflow"},
    {"x-(0-x)", 1.7e308, 0, nullptr, FpFaultOverflow, "numeric overflow"},
    {"x/0.5", 1.7e308, 0, nullptr, FpFaultOverflow, "numeric overflow"},
    {"10^200/10^-200", 0, 0, nullptr, FpFaultOverflow, "numeric overflow"},
    {"x/0", 1e300, 0, nullptr, FpFaultOverflow, "numeric overflow"},  // the substitute itself overflows
    {"x-x", MathReportInf, 0, nullptr, FpFaultInvalid, "invalid operation"},
    {"0*x", MathReportInf, 0, nullptr, FpFaultInvalid, "invalid operation"},
    {"x/x", MathReportInf, 0, nullptr, FpFaultInvalid, "invalid operation"},
    {"3%x", MathReportInf, 0, nullptr, FpFaultInvalid, "invalid operation"},
};
