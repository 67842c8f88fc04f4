// The texts of the engine's failure codes.
#include "expr/expr_messages.h"

#include "expr/expr.h"

// Maps each group of failure codes to fixed texts through a separate switch; the texts are string
// literals, so a caller never frees them.
const char* ParseErrorMessage(int code) {
  switch (code) {
    case ParseWrongSyntax: return "Wrong syntax";
    case ParseParamExpected: return "Param. expected";
    case ParseOneOperand: return "One operand only";
    case ParseTwoOperands: return "Two operand only";
    case ParseStackOverflow: return "Stack O.F.";
    case ParseParenMismatch: return "Mismatch paran.";
    case ParseUndefinedToken: return "Undefined token";
    // Any other code, 0 included, also reads as a syntax error, so the caller has to know
    // beforehand that the parse failed.
    default: return "Wrong syntax";
  }
}

const char* DerivErrorMessage(int code) {
  switch (code) {
    case DerivConstExponent: return "Const. Exp. only";
    case DerivAbs: return "ABS function.";
    case DerivMin: return "MIN operator.";
    case DerivMax: return "MAX operator.";
    case DerivMod: return "MOD operator.";
    case DerivTooComplex: return "Too complex.";
    default: return "Unknown reason.";
  }
}

const char* XDerivErrorMessage(int code) {
  switch (code) {
    case DerivConstExponent: return "Const. Exp. only";
    case DerivAbs: return "No deriv - ABS";
    case DerivTooComplex: return "No deriv - Complex";
    // Codes outside the list also end here, so a caller must test for nullptr before using the
    // text.
    default: return nullptr;
  }
}
