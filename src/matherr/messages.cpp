// The texts of math errors: the fault messages by fault code and the messages
// for math library error records.
#include <string>

#include "matherr/matherr.h"

// Gives the texts of math failures from two sources. A fault code selects a constant string, or
// null when it has no text, while a library error record is composed into a new string.
const char* MathFaultMessage(int faultCode) {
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

namespace {

const char* ClassWord(int type) {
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

// A domain error in a function named "sqrt" gives "DOMAIN err, func. sqrt". The class word brings
// its own trailing space, and a null name leaves the text ending after "func. ".
std::string MathLibMessage(const FpException& e) {
  std::string message = ClassWord(e.type);
  message += "err, func. ";
  if (e.name != nullptr) message += e.name;
  return message;
}
