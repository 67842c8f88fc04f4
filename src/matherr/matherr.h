// Math error trapping: floating-point faults and math library errors end the
// program (TrapFatal) or abandon the work in progress by throwing MathTrapped to
// the armer's recovery point (TrapRecover). The armer's try/catch is the
// recovery point; the pending message stays for TakeMathError.
// The messages are the FPU's (FpFaultMessage, FpErrorMessage).
//
// Offers: MathTrapMode, MathTrapped, SetMathTrap, TakeMathError,
// ReportMathError, FpeTrapHandler, MathLibErrorHook.
#pragma once

#include "machine/fpu/fpmath.h"

enum MathTrapMode { TrapFatal = 0, TrapRecover = 2 };

// Thrown to the recovery point in TrapRecover mode.
struct MathTrapped {};

void SetMathTrap(MathTrapMode mode);
const char* TakeMathError();
[[noreturn]] void ReportMathError();
void FpeTrapHandler(int faultCode);
int MathLibErrorHook(FpException* e);
