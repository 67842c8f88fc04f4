// DOS services of the emulated PC.
//
// Offers: the DOS version, the current directory, file handles with the null
// device, the interrupt vector table with software interrupts and the processor's
// interrupt flag, far addresses into the program's memory, the environment, the
// file search along PATH, the program's own path, the break handler and the process exit.
//
// The current directory is a full path of any length, its drive included where
// the system has drive letters (Windows: C:\work), and saving and restoring
// it is the whole of "drive and directory". Names are the system's own: "/"
// separates directories, on Windows a backslash too, and a name may start with a drive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- version
int DosVersionMajor();
int DosVersionMinor();

// ---- current directory
std::string DosGetCurrentDirectory();           // full path; empty if it cannot be read
bool DosSetCurrentDirectory(const std::string& path);

// ---- file handles (0 stdin, 1 stdout, 2 stderr). Negative result: failure.
enum DosOpenMode { DosRead = 0, DosWrite = 1, DosReadWrite = 2 };
// Opens an existing file (as DOS function 3Dh: nothing is created), in raw
// mode. "nul" in any case, with or without an extension, is the null device.
int DosOpen(const char* name, DosOpenMode mode);
int DosDup(int handle);
// Raw mode for a handle (IOCTL 44h, 01h): its bytes pass as they are. The
// standard handles of Windows' C library start in text mode, which writes each
// LF as CR LF; elsewhere every handle is raw already. 0 on success.
int DosSetRawMode(int handle);
int DosDup2(int handle, int target);  // target becomes a duplicate of handle; 0 on success
int DosClose(int handle);
// The C streams of handles 1 and 2 are flushed before those handles change, so
// text written before a diversion goes where it was meant to.

// ---- registers and interrupts

// A number as the PC holds it in 16 bits: its low 16 bits, as a register word
// and as a signed integer.
constexpr std::uint16_t DosWord(int v) { return static_cast<std::uint16_t>(v); }
constexpr std::int16_t DosInt16(int v) { return static_cast<std::int16_t>(v); }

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

// The table holds vectors 0 to 255; other numbers read as null and are not set.
// At start every vector is null but 33h (the mouse driver, or a bare IRET, when
// the machine says so) and the ones the machine's configuration occupies.
DosVector DosGetVect(int n);
void DosSetVect(int n, DosVector v);

// Raises software interrupt n: runs the vector's routine with the registers.
// A null vector does nothing.
void DosInt86x(int n, DosRegs& regs, DosSRegs& sregs);

// The segment registers of the program (its code, data and stack segment).
void DosSegRead(DosSRegs& sregs);

// Far addresses into the program's memory. A block the program names is given a
// segment of its own (naming bytes inside a block already named gives that
// block's segment and their offset in it); DosFarBytes resolves segment:offset
// back to bytes, or null when the address is not inside a named block with
// `size` bytes to spare. Blocks stay named for the whole run: name only memory
// that lives as long (static data).
void DosFarAddress(const void* p, std::size_t size, std::uint16_t& segment, std::uint16_t& offset);
const std::uint8_t* DosFarBytes(std::uint16_t segment, std::uint16_t offset, std::size_t size);

// The processor's interrupt flag (cli/sti). While disabled, hardware interrupts
// (the mouse's) are held and delivered when it is enabled again.
void DosDisable();
void DosEnable();
bool DosInterruptsEnabled();

// For the machine's devices: what DosEnable runs to deliver the hardware
// interrupts held while the flag was clear (the mouse driver installs it).
using DosHeldDelivery = void (*)();
void DosSetHeldDelivery(DosHeldDelivery delivery);

// ---- the environment, as DOS keeps it for a program: the value of a
// variable; empty when it is not set.
std::string DosGetEnv(const std::string& name);

// ---- file search: the bare name in the current directory, then in each
// directory of PATH (separated by ":", on Windows by ";") in order; an empty
// entry is the current directory. Only regular files count. Returns the path
// found (the full path for the current directory, the PATH entry joined with
// the name otherwise), or empty. A name with a directory part is looked for
// only where it points.
std::string DosSearchPath(const std::string& name);
// Whether a name has a directory part: a "/" (on Windows also a backslash or a
// drive, "C:").
bool DosNameHasDirectory(const std::string& name);
// The length of a path's directory part, its last separator included ("C:" for
// "C:lumaplot.exe"); 0 when it has none.
std::size_t DosDirectoryLength(const std::string& path);

// ---- the program's own path, as DOS 3 and later give it to a program (after
// its environment): the full path of the running executable. Empty under DOS 2
// and earlier, and when the machine could not tell.
std::string DosProgramPath();

// ---- break: the user asked the machine to stop (the window was closed).
// The registered handler runs from the next console call; it is expected to end
// the program. Without one, the process ends with status 0.
using DosBreakHandler = void (*)();
void DosSetBreakHandler(DosBreakHandler handler);
void DosRequestBreak();    // for hosts; from any thread
void DosCheckBreak();      // runs the handler when a break is pending

// ---- idle: the program is waiting for something (as with INT 28h). Input and
// hardware interrupts reach the machine only here and in the console's calls,
// so a loop that waits on anything but the console (the mouse's event queue)
// calls this on every turn. Runs one host poll, then a pending break.
void DosIdle();

// ---- for MachineStart: the version, a fresh vector table with the configured
// vectors occupied, the program's path (empty: the running executable's). A
// standard handle the process was started without is held by the null device,
// opened for reading only: writes to it still fail, and no file the machine
// opens later takes its number.
void DosMachineStart(int major, int minor, const std::vector<int>& occupiedVectors, const std::string& programPath);

// ---- the standard handles. Output that does not arrive (a full disk, a closed
// handle, a pipe whose reader has gone) is a failure of the run: its status is
// DosOutputLost, whatever the run would have ended with.
constexpr int DosOutputLost = 74;
// Flushes standard output and standard error; false when anything written to
// either since the start was lost. The first loss found is told on standard
// error (as far as that still can be written).
bool DosOutputKept();

// ---- exit: flushes the standard streams, tells the host, ends the process;
// with status DosOutputLost when output was lost.
[[noreturn]] void DosExit(int status);
