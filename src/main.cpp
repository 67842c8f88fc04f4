// build/lumaplot: the plotter on the window host.
#include "identity.h"
#include "machine/host/sdl/sdl_host.h"
#include "machine/host/stack.h"
#include "shell/lumaplot.h"
#include "shell/share.h"

namespace {

// After every picture: the formulas are what Ctrl-Insert copies.
void TellWindow() {
  if (ShareChanged()) SdlHostSetCopyText(ShareFormulas());
}

}  // namespace

int main(int argc, char** argv) {
  SdlHostStart(LumaplotMachine());
  ShellSetChangeHook(TellWindow);
  // The program runs on a stack of known size, whatever the process was given.
  return HostRunOnStack(HostDefaultStackBytes, LumaplotLeastStack * HostFrameScale, LumaplotMain, argc, argv);
}
