// The program-wide settings, the main menu record and the one orderly way out.
#include "shell/shell.h"

#include <algorithm>
#include <cstring>

#include "gui/screen.h"
#include "machine/console/console.h"
#include "machine/dos/dos.h"
#include "mouse/mouse.h"
#include "shell/build_time.h"  // generated: LUMAPLOT_BUILD_DATE, LUMAPLOT_BUILD_TIME

Bool16 Mouse = 0;
std::int16_t GraphDriver = 0;
std::int16_t NumOfSamples = 100;
Bool16 AutoScale = TrueInit;
Bool16 ShowCurve[4] = {TrueInit, 0, 0, 0};
DrawnExtentRecord DrawnExtent = {1.0, -1.0, 1.0};
std::string StartDirectory;
const char* const VersionBanner =
    "Lumaplot\tIBMPC version " LUMAPLOT_VERSION ",\t" LUMAPLOT_BUILD_DATE ",   " LUMAPLOT_BUILD_TIME;

MenuEntry MainMenu[10] = {
    {14, "Function Drawing"},
    {5, "Get Function"},
    {4, "            "},
    {2, "            "},
    {14, "            "},
    {3, "Set Scale"},
    {3, "Redraw"},
    {3, "Help"},
    {5, ""},
    {1, "Exit"},
};

void ExitProgram(int code) {
  GraphicsClose();
  MouseClose();
  if (!StartDirectory.empty()) DosSetCurrentDirectory(StartDirectory);
  DosExit(code);
}

void UpdateDerivativeCaptions(MenuEntry* menu, const Bool16* flags) {
  static const char* const captions[3][2] = {
      {"First Der. OFF", "First Der. ON"},
      {"Second Der. OFF", "Second Der. ON"},
      {"Third Der. OFF", "Third Der. ON"},
  };
  for (int d = 1; d <= 3; ++d) {
    const char* caption = captions[d - 1][flags[d] ? 1 : 0];
    char* text = menu[d + 1].Text;
    const std::size_t n = std::min(std::strlen(caption), sizeof menu[d + 1].Text - 1);
    std::memcpy(text, caption, n);
    text[n] = '\0';
  }
}

void ShellWaitKey() {
  if (ConReadKey() == 0 && ConKeyWaiting()) ConReadKey();
}

void FunctionSetInit(FunctionSet& f) {
  f = FunctionSet{};
  f.Kind = KindNone;
  f.Xmin = -1.0;
  f.Xmax = 1.0;
  f.Ymax = 1.0;
  f.Tmin = -1.0;
  f.Tmax = 1.0;
}
