// A thread with a stack of the size asked for, running one entry to its end.
#include "machine/host/stack.h"

#include <pthread.h>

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

}  // namespace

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
