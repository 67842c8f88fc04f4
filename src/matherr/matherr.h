// Math error trapping: floating-point faults and math library errors end the
// program (TrapFatal) or abandon the work in progress by throwing MathTrapped to
// the armer's recovery point (TrapRecover). The armer's try/catch is the
// recovery point; the pending message stays for TakeMathError.
//
// The two message functions stand on their own (messages.cpp, the library
// lumaplot_mathmsg), for users of the texts without the screen and the shell.
//
// Offers: MathTrapMode, MathTrapped, SetMathTrap, TakeMathError,
// ReportMathError, FpeTrapHandler, MathLibErrorHook, MathFaultMessage,
// MathLibMessage.
#pragma once

#include <string>

#include "machine/fpu/fpmath.h"

enum MathTrapMode { TrapFatal = 0, TrapRecover = 2 };

// Thrown to the recovery point in TrapRecover mode.
struct MathTrapped {};

void SetMathTrap(MathTrapMode mode);
const char* TakeMathError();
[[noreturn]] void ReportMathError();
void FpeTrapHandler(int faultCode);
int MathLibErrorHook(FpException* e);

// The message for a fault code (nullptr for a code that has none), and for a
// math library error record ("DOMAIN err, func. sqrt").
const char* MathFaultMessage(int faultCode);
std::string MathLibMessage(const FpException& e);
