// The math trap: the floating-point fault handler and the math library's error
// hook turn a failure into a pending message, then end the program (TrapFatal)
// or throw MathTrapped to the armer's recovery point (TrapRecover).
#include <cstdio>
#include <string>

#include "matherr/matherr.h"
#include "shell/shell.h"

namespace {

MathTrapMode trapMode = TrapFatal;
const char* mathErrorText = nullptr;
// The message composed by MathLibErrorHook: a class word, "err, func. " and the
// function's name.
char messageBuffer[64] = "";

}  // namespace

void SetMathTrap(MathTrapMode mode) {
  FpSetFaultHandler(FpeTrapHandler);
  FpSetMathErrHook(MathLibErrorHook);
  trapMode = mode;
}

const char* TakeMathError() {
  const char* text = mathErrorText;
  mathErrorText = nullptr;
  return text;
}

void ReportMathError() {
  if (trapMode == TrapRecover) throw MathTrapped{};
  const std::string line =
      std::string("Fatal Math Error - ") + (mathErrorText != nullptr ? mathErrorText : "unknown error") + "\n";
  ExitWithMessage(1, line.c_str());
}

void FpeTrapHandler(int faultCode) {
  if (const char* message = FpFaultMessage(faultCode)) mathErrorText = message;
  ReportMathError();
}

int MathLibErrorHook(FpException* e) {
  std::snprintf(messageBuffer, sizeof messageBuffer, "%s", FpErrorMessage(*e).c_str());
  mathErrorText = messageBuffer;
  ReportMathError();
}
