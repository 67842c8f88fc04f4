// The end of the process on a broken invariant.
#include "machine/base/check.h"

#include <cstdio>
#include <cstdlib>

void MachineCheckFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "Invariant broken: %s (%s:%d)\n", condition, file, line);
  std::abort();
}
