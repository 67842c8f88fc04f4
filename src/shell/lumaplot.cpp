// The program's entry: the start-up in its order, then the main menu loop.
#include "shell/lumaplot.h"

#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "gui/menu.h"
#include "gui/screen.h"
#include "machine/dos/dos.h"
#include "matherr/matherr.h"
#include "mouse/mouse.h"
#include "shell/shell.h"

namespace {

enum MainChoice {
  ChooseGetFunction = 1,
  ChooseFirstDer = 2,
  ChooseSecondDer = 3,
  ChooseThirdDer = 4,
  ChooseSetScale = 5,
  ChooseRedraw = 6,
  ChooseHelp = 7,
  ChooseExit = 9,
};

constexpr int MainMenuCount = 9;

// Legends of a derivative drawn on its own from the main menu, by derivative
// and kind; a parametric legend's "?" becomes X or Y when it is drawn.
const char* const ToggleLabels[4][3] = {
    {nullptr, nullptr, nullptr},
    {nullptr, "?'(t)    =", "Y'(x)    ="},
    {nullptr, "?''(t)   =", "Y''(x)   ="},
    {nullptr, "?'''(t)  =", "Y'''(x)  ="},
};
const std::int16_t CurveColors[4] = {5, 4, 2, 14};

void ShellBreak() { ExitProgram(0); }

void FunctionSetInit(FunctionSet& f) {
  f = FunctionSet{};
  f.Kind = KindNone;
  f.Xmin = -1.0;
  f.Xmax = 1.0;
  f.Ymax = 1.0;
  f.Tmin = -1.0;
  f.Tmax = 1.0;
}

// The whole graph: axes and every shown curve.
void RedrawFunction(FunctionSet& /*f*/) {
  // the curve plotter draws the whole FunctionSet here
}

void GetFunction(FunctionSet& f) {
  ClearGraphWindow();
  // the Get Function dialog fills f here
  if (f.Kind == KindParametric) {
    f.Xmin = DrawnExtent.Xmin = -1.0;
    f.Xmax = DrawnExtent.Xmax = 1.0;
  }
  f.Ymax = DrawnExtent.Ymax = 1.0;
  RedrawFunction(f);
}

void SetScale(FunctionSet& f) {
  // the Set Scale dialog changes the scale here, or tells that no function is defined
  DrawnExtent = {f.Xmin, f.Xmax, f.Ymax};
  if (f.Kind != KindNone) RedrawFunction(f);
}

void ShowMainHelp() {
  // the help viewer shows section "MAINMENU" of "Lumaplot.hlp" here
}

// Derivative d drawn over the present picture, with its colour and legend.
void DrawDerivative(FunctionSet& f, int d) {
  SelectGraphWindow();
  [[maybe_unused]] const std::int16_t color = CurveColors[d];
  [[maybe_unused]] const char* label =
      (f.Kind == KindParametric || f.Kind == KindExplicit) ? ToggleLabels[d][f.Kind] : nullptr;
  // the curve plotter draws curve d here in its colour, with its legend at
  // (-0.95, -0.1 - 0.12 d); then a math error of the curve is reported
}

void ToggleDerivative(FunctionSet& f, int d) {
  if (ShowCurve[d]) {
    ShowCurve[d] = 0;
    RedrawFunction(f);
  } else {
    DrawDerivative(f, d);
    ShowCurve[d] = 1;
  }
}

void StartMouse() {
  // Where the configuration asks for the mouse and no driver answers,
  // MouseInit says so without calling one.
  if (!Mouse) return;
  if (const char* message = MouseInit()) {
    std::fprintf(stderr, "\n%s\n\n\tPress any key to continue:", message);
    std::fflush(stderr);
    Mouse = 0;
    ShellWaitKey();
  }
}

[[noreturn]] void MainMenuLoop(FunctionSet& f) {
  for (;;) {
    UpdateDerivativeCaptions(MainMenu, ShowCurve);
    DrawMenu(MainMenuCount, MainMenu, true);
    const int choice = MenuSelect();
    switch (choice) {
      case ChooseGetFunction:
        GetFunction(f);
        break;
      case ChooseFirstDer:
      case ChooseSecondDer:
      case ChooseThirdDer:
        ToggleDerivative(f, choice - 1);
        break;
      case ChooseSetScale:
        SetScale(f);
        break;
      case ChooseRedraw:
        RedrawFunction(f);
        break;
      case ChooseHelp:
        ShowMainHelp();
        break;
      case ChooseExit:
        if (ConfirmYesNo("Exit Program")) ExitProgram(0);
        break;
      default:
        break;
    }
  }
}

}  // namespace

int LumaplotMain(int argc, char** argv) {
  static FunctionSet function;
  FunctionSetInit(function);
  SetMathTrap(TrapFatal);
  StartDirectory = DosGetCurrentDirectory();
  DosSetBreakHandler(ShellBreak);
  Mouse = static_cast<Bool16>(MouseDetect());

  const char* programPath = (DosVersionMajor() > 2 && argc > 0 && argv[0]) ? argv[0] : "Lumaplot";
  ReadConfigFile(programPath, ConfigOptions, ConfigOptionCount);

  for (int i = 1; i < argc; ++i) {
    if (argv[i] && std::strcmp(argv[i], "-z") == 0) {
      std::fprintf(stderr, "\n%s\n", VersionBanner);
      std::fprintf(stderr, "\nUsage: lumaplot [-z]\n");
      ListConfigDefaults(ConfigOptions, ConfigOptionCount);
      ExitProgram(0);
    }
  }

  GraphicsInit();
  ClearMenuWindow();
  ClearGraphWindow();
  StartMouse();
  MainMenuLoop(function);
}
