// Checks of the invariants the code relies on (indexes within their rings and
// buffers, windows and viewports on the screen), on where LUMAPLOT_CHECKS is
// defined: the test and sanitizer builds. A broken one ends the process with
// its condition and place on the standard error stream.
//
// Offers: MachineCheck, MachineCheckFailed.
#pragma once

[[noreturn]] void MachineCheckFailed(const char* condition, const char* file, int line);

#if defined(LUMAPLOT_CHECKS)
#define MachineCheck(condition) \
  ((condition) ? static_cast<void>(0) : MachineCheckFailed(#condition, __FILE__, __LINE__))
#else
#define MachineCheck(condition) static_cast<void>(0)
#endif
