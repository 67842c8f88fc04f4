// A thread with a stack of the size asked for, running one entry to its end.
#include "machine/host/stack.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace {

struct StackCall {
  int (*entry)(int, char**);
  int argc;
  char** argv;
  int result;
};

void* RunCall(void* p) {
  auto* call = static_cast<StackCall*>(p);
  call->result = call->entry(call->argc, call->argv);
  return nullptr;
}

#ifdef _WIN32
DWORD WINAPI RunCallThread(LPVOID p) {
  RunCall(p);
  return 0;
}
#endif

}  // namespace

#ifdef _WIN32
// Windows commits a thread's whole stack unless it is asked only to reserve it.
int HostRunOnStack(std::size_t bytes, int (*entry)(int, char**), int argc, char** argv) {
  StackCall call{entry, argc, argv, 0};
  const HANDLE thread = CreateThread(nullptr, bytes, RunCallThread, &call, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return entry(argc, argv);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return call.result;
}
#else
int HostRunOnStack(std::size_t bytes, int (*entry)(int, char**), int argc, char** argv) {
  StackCall call{entry, argc, argv, 0};
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return entry(argc, argv);
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attr, bytes) == 0 &&
                       pthread_create(&thread, &attr, RunCall, &call) == 0;
  pthread_attr_destroy(&attr);
  if (!started) return entry(argc, argv);
  pthread_join(thread, nullptr);
  return call.result;
}
#endif
