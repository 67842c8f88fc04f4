// The program-wide settings and the one orderly way out.
#include "shell/shell.h"

#include <cstdio>

#include "gui/screen.h"  // the way out closes graphics
#include "machine/console/console.h"
#include "machine/dos/dos.h"
#include "mouse/mouse.h"  // and the mouse

// Keeps the settings other modules share and ends the process: ExitWithMessage goes through
// ExitProgram, which closes graphics and mouse before DosExit.
Bool16 Mouse = 0;
std::int16_t GraphDriver = 0;
std::int16_t NumOfSamples = 100;
Bool16 AutoScale = TrueInit;
Bool16 ShowCurve[4] = {TrueInit, 0, 0, 0};
DrawnExtentRecord DrawnExtent = {1.0, -1.0, 1.0};
std::string StartDirectory;

namespace {
void (*ChangeHook)() = nullptr;
}  // namespace

void ShellSetChangeHook(void (*hook)()) { ChangeHook = hook; }

void ShellChanged() {
  if (ChangeHook != nullptr) ChangeHook();
}

void ExitProgram(int code) {
  GraphicsClose();
  MouseClose();
  if (!StartDirectory.empty()) DosSetCurrentDirectory(StartDirectory);
  DosExit(code);
}

void ExitWithMessage(int code, const char* line) {
  // ExitProgram closes graphics again, so GraphicsClose has to accept a second call.
  GraphicsClose();
  std::fputs(line, stderr);
  ExitProgram(code);
}

void ShellWaitKey() {
  // An extended key reads as 0, then its scan code; left unread, that code would end the next wait
  // at once.
  if (ConReadKey() == 0 && ConKeyWaiting()) ConReadKey();
}

void FunctionSetInit(FunctionSet& f) {
  // Nulls the tree pointers without freeing the trees they held.
  f = FunctionSet{};
  f.Kind = KindNone;
  f.Xmin = -1.0;
  f.Xmax = 1.0;
  f.Ymax = 1.0;
  f.Tmin = -1.0;
  f.Tmax = 1.0;
}
