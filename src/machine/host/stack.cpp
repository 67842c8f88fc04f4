// A thread with a stack of the size asked for, or the largest the system gives,
// running one entry to its end.
#include "machine/host/stack.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <pthread.h>
#include <sys/mman.h>
#endif

#include <cstdint>
#include <cstdio>
#include <new>

namespace {

// Kept below the room the work is told of: the thread's own data, the C
// library's calls, a signal's frame.
constexpr std::size_t Reserve = std::size_t{64} << 10;

std::size_t Room = 0;

struct StackCall {
  int (*entry)(int, char**);
  int argc;
  char** argv;
  int result;
};

// The entry's result; a lack of memory that reaches this far ends it with a message.
void Run(StackCall& call) {
  try {
    call.result = call.entry(call.argc, call.argv);
  } catch (const std::bad_alloc&) {
    std::fputs("Not enough memory for the program\n", stderr);
    call.result = HostNoMemory;
  }
}

void* RunCall(void* p) {
  Run(*static_cast<StackCall*>(p));
  return nullptr;
}

// What the calling thread's stack has left below this frame; 0 where it cannot tell.
std::size_t CallerRoom() {
#if defined(__GLIBC__)
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* low = nullptr;
  std::size_t size = 0;
  const bool known = pthread_attr_getstack(&attr, &low, &size) == 0;
  pthread_attr_destroy(&attr);
  const char here = 0;
  const auto at = reinterpret_cast<std::uintptr_t>(&here), base = reinterpret_cast<std::uintptr_t>(low);
  if (!known || at <= base || at - base > size) return 0;
  return at - base;
#else
  return 0;
#endif
}

std::size_t Less(std::size_t bytes) { return bytes > Reserve ? bytes - Reserve : 0; }

#ifdef _WIN32
// Whether the address space holds twice `bytes`: the stack, and as much again
// for the work's memory.
bool LeavesRoom(std::size_t bytes) {
  if (bytes > SIZE_MAX / 2) return false;
  void* p = VirtualAlloc(nullptr, 2 * bytes, MEM_RESERVE, PAGE_NOACCESS);
  if (p == nullptr) return false;
  VirtualFree(p, 0, MEM_RELEASE);
  return true;
}

DWORD WINAPI RunCallThread(LPVOID p) {
  RunCall(p);
  return 0;
}

// Runs the call on a new thread of `bytes`, reserved and committed as it is
// used (Windows commits a thread's whole stack unless told); false when no such
// thread can be made.
bool RunOnThread(std::size_t bytes, StackCall& call) {
  const HANDLE thread = CreateThread(nullptr, bytes, RunCallThread, &call, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return false;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return true;
}
#else
// Whether the address space (ulimit -v) holds twice `bytes`: the stack, and as
// much again for the work's memory.
bool LeavesRoom(std::size_t bytes) {
  if (bytes > SIZE_MAX / 2) return false;
  void* p = ::mmap(nullptr, 2 * bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return false;
  ::munmap(p, 2 * bytes);
  return true;
}

// Runs the call on a new thread of `bytes`; false when no such thread can be made.
bool RunOnThread(std::size_t bytes, StackCall& call) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  const bool started =
      pthread_attr_setstacksize(&attr, bytes) == 0 && pthread_create(&thread, &attr, RunCall, &call) == 0;
  pthread_attr_destroy(&attr);
  if (started) pthread_join(thread, nullptr);
  return started;
}
#endif

}  // namespace

int HostRunOnStack(std::size_t bytes, std::size_t least, int (*entry)(int, char**), int argc, char** argv) {
  StackCall call{entry, argc, argv, 0};
  // The calling thread's stack grows into the same address space: its room is
  // only what that still holds.
  std::size_t callerRoom = Less(CallerRoom());
  while (callerRoom > 0 && !LeavesRoom(callerRoom)) callerRoom /= 2;
  for (std::size_t size = bytes; Less(size) > callerRoom && Less(size) >= least; size /= 2) {
    Room = Less(size);
    if (LeavesRoom(size) && RunOnThread(size, call)) {
      Room = 0;
      return call.result;
    }
  }
  Room = callerRoom;
  if (Room < least) {
    std::fprintf(stderr, "Not enough memory for the program's stack (%zu KB at least)\n", least >> 10);
    return HostNoMemory;
  }
  Run(call);
  Room = 0;
  return call.result;
}

std::size_t HostStackRoom() { return Room; }
