// DOS services over POSIX (and over Windows' C library): version, current
// directory, handles with the null device, the interrupt vector table and flag,
// far addresses, PATH search, the program's path, break and exit.
#include "machine/dos/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "machine/base/ascii.h"
#include "machine/host/host.h"

namespace {

int VersionMajor = 5;
int VersionMinor = 0;
std::string ProgramPath;

std::array<DosVector, 256> Vectors{};

bool InterruptsOn = true;
DosHeldDelivery Delivery = nullptr;

// A block of program memory that was given a far address.
struct FarBlock {
  const std::uint8_t* base;
  std::size_t size;
  std::uint16_t segment;
};
std::vector<FarBlock> FarBlocks;
constexpr std::uint16_t FarFirstSegment = 0x2000;
constexpr std::uint16_t FarSegmentStep = 0x100;
constexpr std::size_t FarMaxBlocks = (0x10000 - FarFirstSegment) / FarSegmentStep;

constexpr std::uint16_t ProgramCs = 0x1000, ProgramDs = 0x1800, ProgramSs = 0x1c00;

std::atomic<bool> BreakPending{false};  // set from any thread (a console's control handler)
DosBreakHandler BreakHandler = nullptr;

// What differs between the systems: the null device, how a handle is opened
// (kept from child processes, raw), how a closed one is told and made raw, the
// PATH list's separator, and how names are written.
#ifdef _WIN32
constexpr const char* NullDevice = "NUL";
constexpr int OpenFlags = O_NOINHERIT | O_BINARY;  // not given to child processes; raw
constexpr char PathListSeparator = ';';
constexpr char DirectorySeparator = '\\';
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
// "C:" at the start of a name: the drive it is on.
bool HasDrive(const std::string& name) {
  return name.size() >= 2 && name[1] == ':' && AsciiIsLetter(name[0]);
}
bool HandleClosed(int handle) { return _get_osfhandle(handle) == -1; }
int SetRaw(int handle) { return _setmode(handle, _O_BINARY) < 0 ? -1 : 0; }
#else
constexpr const char* NullDevice = "/dev/null";
constexpr int OpenFlags = O_CLOEXEC;  // not given to child processes
constexpr char PathListSeparator = ':';
constexpr char DirectorySeparator = '/';
bool IsSeparator(char c) { return c == '/'; }
bool HasDrive(const std::string&) { return false; }
bool HandleClosed(int handle) { return ::fcntl(handle, F_GETFD) < 0 && errno == EBADF; }
int SetRaw(int handle) { return HandleClosed(handle) ? -1 : 0; }
#endif

// A directory's name with a file's name after it.
std::string JoinName(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (IsSeparator(dir.back()) || (HasDrive(dir) && dir.size() == 2)) return dir + name;
  return dir + DirectorySeparator + name;
}

bool IsNullDevice(const char* name) {
  // "nul", in any case, optionally with an extension (DOS ignores it for devices).
  const char* want = "nul";
  int i = 0;
  for (; i < 3; ++i) {
    const char c = name[i];
    if (c == '\0' || (c | 0x20) != want[i]) return false;
  }
  return name[i] == '\0' || name[i] == '.' || (name[i] == ':' && name[i + 1] == '\0');
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The running executable, as the system names it; empty when it cannot tell.
#ifdef _WIN32
// Windows gives it in UTF-16; the C library takes names in the process's code
// page (UTF-8 with the programs' manifest), so it is given in that. A name the
// code page cannot hold could not be opened: none is given.
std::string RunningExecutable() {
  std::vector<wchar_t> wide(260);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
    if (n == 0) return std::string();
    if (n < wide.size()) {
      BOOL lossy = FALSE;
      const UINT page = GetACP();
      BOOL* check = page == CP_UTF8 ? nullptr : &lossy;  // UTF-8 holds every name and takes no such check
      const DWORD flags = page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
      const int bytes = WideCharToMultiByte(page, flags, wide.data(), static_cast<int>(n), nullptr, 0, nullptr, check);
      if (bytes <= 0 || lossy) return std::string();
      std::string name(static_cast<std::size_t>(bytes), '\0');
      WideCharToMultiByte(page, flags, wide.data(), static_cast<int>(n), name.data(), bytes, nullptr, nullptr);
      return name;
    }
    if (wide.size() > (1u << 16)) return std::string();
    wide.resize(wide.size() * 2);
  }
}
#else
std::string RunningExecutable() {
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::string();
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
    if (buf.size() > (1u << 16)) return std::string();
    buf.resize(buf.size() * 2);
  }
}
#endif

// Handles 0 to 2 closed at start are taken by the null device, read only.
void HoldStandardHandles() {
  for (int handle = 0; handle <= 2; ++handle) {
    if (!HandleClosed(handle)) continue;
    const int null = ::open(NullDevice, O_RDONLY);
    if (null >= 0 && null != handle) {
      ::dup2(null, handle);
      ::close(null);
    }
  }
}

// Pushes what the C streams hold to the handle before the handle changes under them.
void FlushStreamOf(int handle) {
  if (handle == 1) std::fflush(stdout);
  if (handle == 2) std::fflush(stderr);
}

}  // namespace

// ---- version

int DosVersionMajor() { return VersionMajor; }
int DosVersionMinor() { return VersionMinor; }

// ---- current directory

std::string DosGetCurrentDirectory() {
  std::vector<char> buf(256);
  for (;;) {
    // The size stays below 2^21, so it fits the int Windows' getcwd takes.
    if (::getcwd(buf.data(), static_cast<int>(buf.size())) != nullptr) return std::string(buf.data());
    if (errno != ERANGE || buf.size() > (1u << 20)) return std::string();
    buf.resize(buf.size() * 2);
  }
}

bool DosSetCurrentDirectory(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  return ::chdir(path.c_str()) == 0;
}

// ---- file handles

int DosOpen(const char* name, DosOpenMode mode) {
  if (name == nullptr) return -1;
  int flags = O_RDONLY;
  if (mode == DosWrite) flags = O_WRONLY;
  if (mode == DosReadWrite) flags = O_RDWR;
  const char* path = IsNullDevice(name) ? NullDevice : name;
  return ::open(path, flags | OpenFlags);
}

int DosDup(int handle) {
  FlushStreamOf(handle);
  return ::dup(handle);
}

int DosSetRawMode(int handle) { return SetRaw(handle); }

int DosDup2(int handle, int target) {
  FlushStreamOf(target);
  FlushStreamOf(handle);
  return ::dup2(handle, target) < 0 ? -1 : 0;
}

int DosClose(int handle) {
  FlushStreamOf(handle);
  return ::close(handle);
}

// ---- interrupts

DosVector DosGetVect(int n) {
  if (n < 0 || n > 255) return DosVector{};
  return Vectors[static_cast<std::size_t>(n)];
}

void DosSetVect(int n, DosVector v) {
  if (n < 0 || n > 255) return;
  Vectors[static_cast<std::size_t>(n)] = v;
}

void DosInt86x(int n, DosRegs& regs, DosSRegs& sregs) {
  const DosVector v = DosGetVect(n);
  if (v.isr != nullptr) v.isr(regs, sregs);
}

void DosSegRead(DosSRegs& sregs) {
  sregs.cs = ProgramCs;
  sregs.ds = ProgramDs;
  sregs.es = ProgramDs;
  sregs.ss = ProgramSs;
}

void DosFarAddress(const void* p, std::size_t size, std::uint16_t& segment, std::uint16_t& offset) {
  const auto* bytes = static_cast<const std::uint8_t*>(p);
  const auto at = reinterpret_cast<std::uintptr_t>(bytes);
  for (const FarBlock& b : FarBlocks) {
    const auto base = reinterpret_cast<std::uintptr_t>(b.base);
    if (at >= base && at - base <= b.size && size <= b.size - (at - base) && at - base <= 0xffff) {
      segment = b.segment;
      offset = static_cast<std::uint16_t>(at - base);
      return;
    }
  }
  offset = 0;
  segment = 0;  // resolves to nothing
  if (FarBlocks.size() >= FarMaxBlocks) return;
  segment = static_cast<std::uint16_t>(FarFirstSegment + FarBlocks.size() * FarSegmentStep);
  FarBlocks.push_back(FarBlock{bytes, size, segment});
}

const std::uint8_t* DosFarBytes(std::uint16_t segment, std::uint16_t offset, std::size_t size) {
  for (const FarBlock& b : FarBlocks) {
    if (b.segment == segment) {
      if (offset > b.size || size > b.size - offset) return nullptr;
      return b.base + offset;
    }
  }
  return nullptr;
}

void DosDisable() { InterruptsOn = false; }

void DosEnable() {
  InterruptsOn = true;
  if (Delivery != nullptr) Delivery();
}

bool DosInterruptsEnabled() { return InterruptsOn; }

void DosSetHeldDelivery(DosHeldDelivery delivery) { Delivery = delivery; }

// ---- the environment

std::string DosGetEnv(const std::string& name) {
  const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
  return value != nullptr ? std::string(value) : std::string();
}

// ---- file search

bool DosNameHasDirectory(const std::string& name) {
  return HasDrive(name) || std::any_of(name.begin(), name.end(), IsSeparator);
}

std::size_t DosDirectoryLength(const std::string& path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsSeparator(path[i - 1])) return i;
  return HasDrive(path) ? 2 : 0;
}

std::string DosSearchPath(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return std::string();
  if (DosNameHasDirectory(name)) return IsRegularFile(name) ? name : std::string();
  if (IsRegularFile(name)) {
    const std::string cwd = DosGetCurrentDirectory();
    return cwd.empty() ? name : JoinName(cwd, name);
  }
  const std::string list = DosGetEnv("PATH");
  if (list.empty()) return std::string();
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = list.find(PathListSeparator, start);
    const std::string dir = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string candidate = JoinName(dir, name);
    if (IsRegularFile(candidate)) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::string();
}

// ---- the program's path

std::string DosProgramPath() { return VersionMajor > 2 ? ProgramPath : std::string(); }

// ---- break

void DosSetBreakHandler(DosBreakHandler handler) { BreakHandler = handler; }

void DosRequestBreak() { BreakPending = true; }

void DosIdle() {
  HostPoll();
  DosCheckBreak();
}

void DosCheckBreak() {
  if (!BreakPending.exchange(false)) return;
  if (BreakHandler != nullptr) {
    BreakHandler();
    return;
  }
  DosExit(0);
}

// ---- machine start and exit

void DosMachineStart(int major, int minor, const std::vector<int>& occupiedVectors, const std::string& programPath) {
  VersionMajor = major;
  VersionMinor = minor;
  HoldStandardHandles();
  ProgramPath = programPath.empty() ? RunningExecutable() : programPath;
  Vectors.fill(DosVector{});
  static const std::uint8_t residentEntry[] = {0xEA, 0x00, 0x00, 0x00, 0xF0};  // JMP FAR F000:0000
  for (int n : occupiedVectors) DosSetVect(n, DosVector{residentEntry, nullptr});
  InterruptsOn = true;
  BreakPending = false;
  BreakHandler = nullptr;
  FarBlocks.clear();
}

bool DosOutputKept() {
  static bool told = false;
  bool kept = true;
  for (std::FILE* stream : {stdout, stderr}) {
    errno = 0;
    const bool flushed = std::fflush(stream) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stream)) continue;
    kept = false;
    if (told) continue;
    told = true;
    std::fprintf(stderr, "Output lost: the %s could not be written%s%s\n",
                 stream == stdout ? "standard output" : "standard error stream", error != 0 ? ": " : "",
                 error != 0 ? std::strerror(error) : "");
    std::fflush(stderr);
  }
  return kept;
}

void DosExit(int status) {
  if (!DosOutputKept()) status = DosOutputLost;
  std::fflush(nullptr);
  Host().shutdown(status);
  if (!DosOutputKept()) status = DosOutputLost;
  std::exit(status);
}
