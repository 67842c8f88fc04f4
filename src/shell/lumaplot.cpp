// The program's entry: the start-up in its order, then the main menu loop.
#include "shell/lumaplot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "dialogs/dialogs.h"
#include "gui/help.h"
#include "gui/menu.h"
#include "gui/screen.h"
#include "gui/text.h"
#include "machine/dos/dos.h"
#include "matherr/matherr.h"
#include "matherr/report.h"
#include "mouse/mouse.h"
#include "shell/plot.h"
#include "shell/share.h"
#include "shell/build_time.h"  // generated: LUMAPLOT_BUILD_DATE, LUMAPLOT_BUILD_TIME
#include "shell/shell.h"

// Starts the program and then serves the main menu until an exit call ends the process. The
// choices work on one FunctionSet: the dialogs change its trees, texts and ranges, and the plotter
// draws from it. Three globals are shared with the plotter: ShowCurve says which curves a full
// redraw includes, AutoScale whether it takes its range from DrawnExtent, and DrawnExtent what the
// last picture covered. A handler that changes the range therefore sets DrawnExtent too, before it
// redraws.
const char* const VersionBanner =
    "Lumaplot\tIBMPC version " LUMAPLOT_VERSION ",\t" LUMAPLOT_BUILD_DATE ",   " LUMAPLOT_BUILD_TIME;

// Entry 0 is the title and entries 1 to 9 are the rows, so a row's index equals its MainChoice
// value. The blank texts of rows 2 to 4 are filled in by UpdateDerivativeCaptions before the menu
// is drawn.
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

// Derivative d lives in entry d + 1, so with flags[2] set, entry 3 reads "Second Der. ON".
void UpdateDerivativeCaptions(MenuEntry* menu, const Bool16* flags) {
  static const char* const captions[3][2] = {
      {"First Der. OFF", "First Der. ON"},
      {"Second Der. OFF", "Second Der. ON"},
      {"Third Der. OFF", "Third Der. ON"},
  };
  for (int d = 1; d <= 3; ++d) {
    const char* caption = captions[d - 1][flags[d] ? 1 : 0];
    char* text = menu[d + 1].Text;
    // A caption longer than the entry's text field is cut, leaving room for the terminator written
    // below.
    const std::size_t n = std::min(std::strlen(caption), sizeof menu[d + 1].Text - 1);
    std::memcpy(text, caption, n);
    text[n] = '\0';
  }
}

namespace {

// Values are row indexes in MainMenu. Row 8 has an empty caption and no name here; MainMenuLoop
// lets it fall to the default case.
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

// The title in entry 0 is not counted.
constexpr int MainMenuCount = 9;

// Legends of a derivative drawn on its own from the main menu, by derivative
// and kind; a parametric legend's "?" becomes X or Y when it is drawn.
const char* const ToggleLabels[4][3] = {
    {nullptr, nullptr, nullptr},
    {nullptr, "?'(t)    =", "Y'(x)    ="},
    {nullptr, "?''(t)   =", "Y''(x)   ="},
    {nullptr, "?'''(t)  =", "Y'''(x)  ="},
};

// Installed as the DOS break handler by LumaplotMain; a break ends the program with status 0.
void ShellBreak() { ExitProgram(0); }

// The whole graph: axes and every shown curve.
void RedrawFunction(FunctionSet& f) {
  // The ranges go by address because RedrawAll may replace them: with AutoScale on it copies
  // DrawnExtent into them, and it raises a Ymax that is too small.
  RedrawAll(f.XTrees, f.YTrees, f.XTexts, f.YTexts, &f.Xmin, &f.Xmax, &f.Ymax, f.Tmin, f.Tmax, f.Kind);
}

// Resets the scale for the new function, except that an explicit one keeps its x range.
void GetFunction(FunctionSet& f) {
  ClearGraphWindow();
  GetFunctionDialog(f);
  if (f.Kind == KindParametric) {
    // Both copies are set because RedrawAll, with AutoScale on, overwrites the function's range
    // from DrawnExtent; the previous curve's extent would otherwise scale the new one. The first
    // picture is thus drawn at unit scale, and the extents it records serve the next redraw.
    f.Xmin = DrawnExtent.Xmin = -1.0;
    f.Xmax = DrawnExtent.Xmax = 1.0;
  }
  f.Ymax = DrawnExtent.Ymax = 1.0;
  RedrawFunction(f);
}

void SetScale(FunctionSet& f) {
  if (f.Kind == KindNone) {
    PressReturn("No Function defined yet");
  } else if (f.Kind == KindParametric) {
    SetScaleDialog(&f.Xmin, &f.Xmax, &f.Ymax, &NumOfSamples, &AutoScale, &f.Tmin, &f.Tmax);
  } else {
    // An explicit curve is sampled over x itself, so the x range also stands in for the parameter
    // range, and Tmin and Tmax stay untouched.
    SetScaleDialog(&f.Xmin, &f.Xmax, &f.Ymax, &NumOfSamples, &AutoScale, &f.Xmin, &f.Xmax);
  }
  // Makes the entered range survive the redraw below, where AutoScale would otherwise bring back
  // the extent of the last picture.
  DrawnExtent = {f.Xmin, f.Xmax, f.Ymax};
  if (f.Kind != KindNone) RedrawFunction(f);
}

void ShowMainHelp() { ShowHelp("Lumaplot.hlp", "MAINMENU"); }

// Derivative d drawn over the present picture, with its colour and legend.
void DrawDerivative(FunctionSet& f, int d) {
  SelectGraphWindow();
  // DrawCurve overwrites the first character of a parametric legend with X and then Y, so it needs
  // a writable copy of the constant label. With no function defined the label stays empty and
  // DrawCurve returns at once.
  char label[16] = "";
  if (f.Kind == KindParametric || f.Kind == KindExplicit)
    std::snprintf(label, sizeof label, "%s", ToggleLabels[d][f.Kind]);
  DrawCurve(f.XTrees[d], f.YTrees[d], f.XTexts[d], f.YTexts[d], CurveColors[d], f.Tmin, f.Tmax, f.Xmin, f.Xmax,
            f.Ymax, LegendX, LegendY(d), f.Kind, label);
  // DrawCurve swallows a trapped fault and leaves its message pending; this shows and clears it.
  ReportCurveError();
}

// Switching on adds one curve to the present picture; switching off needs the whole graph drawn
// again without it.
void ToggleDerivative(FunctionSet& f, int d) {
  if (ShowCurve[d]) {
    // Cleared before the redraw, which reads the flag to choose its curves.
    ShowCurve[d] = 0;
    RedrawFunction(f);
  } else {
    DrawDerivative(f, d);
    ShowCurve[d] = 1;
    // Needed only on this branch, since RedrawAll ends with the same call.
    ShellChanged();
  }
}

void StartMouse() {
  // Where the configuration asks for the mouse and no driver answers,
  // MouseInit says so without calling one.
  if (!Mouse) return;
  if (const char* message = MouseInit()) {
    std::fprintf(stderr, "\n%s\n\n\tPress any key to continue:", message);
    std::fflush(stderr);
    // A failed set-up is not fatal here: the program goes on with the mouse turned off.
    Mouse = 0;
    ShellWaitKey();
  }
}

// Never returns; it is left through ExitProgram, either from the Exit row or from the break
// handler.
[[noreturn]] void MainMenuLoop(FunctionSet& f) {
  for (;;) {
    // Repeated on each pass, because the last choice may have toggled a derivative.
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
        // Rows 2 to 4 stand for derivatives 1 to 3, so choice 3 toggles the second.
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
        // A refused confirmation goes back to the menu.
        if (ConfirmYesNo("Exit Program")) ExitProgram(0);
        break;
      default:
        break;
    }
  }
}

}  // namespace

// What --help prints: how to start the program, the files it reads and where,
// the keys of the window itself, and how it ends.
const char* const HelpText =
    "Usage: lumaplot [-z]\n"
    "       lumaplot -h | --help | --version\n"
    "\n"
    "Draws a function Y(x), or a curve X(t), Y(t), and its derivatives in a window,\n"
    "driven by menus with the keys and the mouse (\"Help\" explains each menu).\n"
    "\n"
    "  -z          print the version, the usage line and the settings in force\n"
    "              (NumOfSamples, GraphDriver, Mouse) on standard error, and end\n"
    "  -h, --help  print this text and end\n"
    "  --version   print the version and end\n"
    "Any other argument is ignored.\n"
    "\n"
    "Files: the settings in lumaplot.CFG (the program's name with .CFG) and the\n"
    "help pages in Lumaplot.hlp, each looked for in this order: the current\n"
    "directory; each directory on PATH; ~/.config/lumaplot/ (or\n"
    "$XDG_CONFIG_HOME/lumaplot/); /etc/lumaplot/; and share/lumaplot/ beside the\n"
    "program's directory (/usr/share/lumaplot/ for /usr/bin/lumaplot).\n"
    "\n"
    "Keys of the window: F12 saves the screen as lumaplot-NNN.png in the current\n"
    "directory; Alt-Return switches to full screen and back; Shift-Insert or\n"
    "Ctrl-V types the clipboard's text; Ctrl-Insert copies the function and its\n"
    "derivatives as text. Alt-Q in a menu ends the program.\n"
    "\n"
    "Exit status: 0; 1 when graphics or the mouse cannot be set up or after a fatal\n"
    "math error; 99 after an error in the configuration file; 74 when output\n"
    "could not be written.\n";

// The order of the steps matters: the settings file is read after the defaults it may change and
// before anything that uses them, and graphics come up before the mouse and the menus.
int LumaplotMain(int argc, char** argv) {
  // --help and --version, as a shell program answers them, before anything else
  // of the start-up.
  for (int i = 1; i < argc; ++i) {
    // Arguments are taken from left to right and the first match ends the program, so "--version
    // --help" prints the version only.
    if (argv[i] && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)) {
      std::fputs(HelpText, stdout);
      ExitProgram(0);
    }
    if (argv[i] && std::strcmp(argv[i], "--version") == 0) {
      std::printf("lumaplot (Lumaplot) %s\n", LUMAPLOT_VERSION);
      ExitProgram(0);
    }
  }
  // Static, so it takes no room on the program's stack and its address, handed to ShareWatch,
  // stays valid.
  static FunctionSet function;
  FunctionSetInit(function);
  ShareWatch(&function);
  // Also installs the fault handler and the math library hook. Fatal is the normal state;
  // DrawCurve switches to recovery for one curve and then back.
  SetMathTrap(TrapFatal);
  StartDirectory = DosGetCurrentDirectory();
  DosSetBreakHandler(ShellBreak);
  // Detection comes before the settings file, which can then override its answer; StartMouse
  // handles a mouse asked for with no driver present.
  Mouse = static_cast<Bool16>(MouseDetect());

  // The command's own name is used only from DOS 3 on and when it is there; otherwise a fixed name
  // stands in.
  const char* programPath = (DosVersionMajor() > 2 && argc > 0 && argv[0]) ? argv[0] : "Lumaplot";
  ReadConfigFile(programPath, ConfigOptions, ConfigOptionCount);

  for (int i = 1; i < argc; ++i) {
    // Checked after the settings file is read, so that the list shows the values in force, and
    // before graphics start.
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
  // Must follow GraphicsInit: MouseInit ends the program if the mouse range is still zero once a
  // driver has answered.
  StartMouse();
  MainMenuLoop(function);
}
