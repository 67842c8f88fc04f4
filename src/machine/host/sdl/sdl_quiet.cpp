// The standard error stream set aside and given back, through the DOS handles
// (which know the system's null device and flush the C stream first).
#include "machine/host/sdl/sdl_quiet.h"

#include "machine/dos/dos.h"

SdlQuietStderr::SdlQuietStderr() {
  const int nul = DosOpen("nul", DosWrite);
  if (nul < 0) return;
  saved_ = DosDup(2);
  if (saved_ >= 0) DosDup2(nul, 2);
  DosClose(nul);
}

SdlQuietStderr::~SdlQuietStderr() {
  if (saved_ < 0) return;
  DosDup2(saved_, 2);
  DosClose(saved_);
}
