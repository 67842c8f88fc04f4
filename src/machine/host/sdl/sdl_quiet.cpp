// The standard error stream set aside and given back.
#include "machine/host/sdl/sdl_quiet.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

SdlQuietStderr::SdlQuietStderr() {
  std::fflush(stderr);
  const int nul = open("/dev/null", O_WRONLY);
  if (nul < 0) return;
  saved_ = dup(STDERR_FILENO);
  if (saved_ >= 0) dup2(nul, STDERR_FILENO);
  close(nul);
}

SdlQuietStderr::~SdlQuietStderr() {
  if (saved_ < 0) return;
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}
