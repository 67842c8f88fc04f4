// DOS services of the emulated PC.
//
// Offers: the DOS version, the current directory, file handles with the null
// device, the interrupt vector table with software interrupts and the processor's
// interrupt flag, far addresses into the program's memory, the file search along
// PATH, the break handler and the process exit.
//
// This platform has no drive letters: the current directory is a full path of
// any length, and saving and restoring it is the whole of "drive and directory".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ---- version
int DosVersionMajor();
int DosVersionMinor();

// ---- current directory
std::string DosGetCurrentDirectory();           // full path; empty if it cannot be read
bool DosSetCurrentDirectory(const std::string& path);

// ---- file handles (0 stdin, 1 stdout, 2 stderr). Negative result: failure.
enum DosOpenMode { DosRead = 0, DosWrite = 1, DosReadWrite = 2 };
int DosOpen(const char* name, DosOpenMode mode);  // "nul" (any case) is the null device
int DosDup(int handle);
int DosDup2(int handle, int target);  // target becomes a duplicate of handle
int DosClose(int handle);

// ---- registers and interrupts
struct DosRegs {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, cflag = 0;
};
struct DosSRegs {
  std::uint16_t es = 0, cs = 0, ss = 0, ds = 0;
};

// An interrupt service routine in native code. It receives the registers as the
// interrupt found them and may change them.
using DosIsr = void (*)(DosRegs& regs, DosSRegs& sregs);

// An interrupt vector. `entry` is the first bytes of code at the vector's target
// (so that a program can look at them, e.g. for a bare IRET, CFh); `isr` is what
// runs when the interrupt is raised. A vector with both null is free.
struct DosVector {
  const std::uint8_t* entry = nullptr;
  DosIsr isr = nullptr;
};
inline bool DosVectorIsNull(const DosVector& v) { return v.entry == nullptr && v.isr == nullptr; }

DosVector DosGetVect(int n);
void DosSetVect(int n, DosVector v);

// Raises software interrupt n: runs the vector's routine with the registers.
// A null vector does nothing.
void DosInt86x(int n, DosRegs& regs, DosSRegs& sregs);

// The segment registers of the program (its code, data and stack segment).
void DosSegRead(DosSRegs& sregs);

// Far addresses into the program's memory. A block the program names is given a
// segment of its own; DosFarBytes resolves segment:offset back to bytes, or null
// when the address is not inside a named block with `size` bytes to spare.
void DosFarAddress(const void* p, std::size_t size, std::uint16_t& segment, std::uint16_t& offset);
const std::uint8_t* DosFarBytes(std::uint16_t segment, std::uint16_t offset, std::size_t size);

// The processor's interrupt flag (cli/sti). While disabled, hardware interrupts
// (the mouse's) are held and delivered when it is enabled again.
void DosDisable();
void DosEnable();
bool DosInterruptsEnabled();

// ---- file search: the bare name in the current directory, then in each
// directory of PATH in order. Returns the path found, or empty.
std::string DosSearchPath(const std::string& name);

// ---- break: the user asked the machine to stop (the window was closed).
// The registered handler runs from the next console call; it is expected to end
// the program. Without one, the process ends with status 0.
using DosBreakHandler = void (*)();
void DosSetBreakHandler(DosBreakHandler handler);
void DosRequestBreak();    // for hosts
void DosCheckBreak();      // runs the handler when a break is pending

// ---- for MachineStart: the version, a fresh vector table with the configured
// vectors occupied.
struct MachineConfig;
void DosMachineStart(const MachineConfig& config);

// ---- exit: flushes the standard streams, tells the host, ends the process.
[[noreturn]] void DosExit(int status);
