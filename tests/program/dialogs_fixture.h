// What the dialog tests share: a run of a dialog on a VGA machine with a
// function set of its own, the set described on the standard error stream
// afterwards (and checked for leaked nodes), and a pointer path to menu rows.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "expr/expr.h"
#include "gui/screen.h"
#include "harness/harness.h"
#include "matherr/matherr.h"
#include "shell/shell.h"

// Each level as "X1 <text>" (a present tree) or "X1 -<text>" (an absent one),
// the texts as typed as "XT <text>" and "YT <text>", then the kind and the
// numbers; the trees are released and "live N" tells how many nodes were still
// allocated after that.
inline void ReportFunctionSet(FunctionSet& f) {
  for (int i = 0; i < 4; ++i) std::fprintf(stderr, "X%d %s%s\n", i, f.XTrees[i] ? "" : "-", f.XTexts[i]);
  for (int i = 0; i < 4; ++i) std::fprintf(stderr, "Y%d %s%s\n", i, f.YTrees[i] ? "" : "-", f.YTexts[i]);
  std::fprintf(stderr, "XT %s\nYT %s\n", f.XTyped, f.YTyped);
  std::fprintf(stderr, "kind %d\nx %g %g\nt %g %g\nymax %g\n", f.Kind, f.Xmin, f.Xmax, f.Tmin, f.Tmax, f.Ymax);
  for (int i = 0; i < 4; ++i) {
    ExprFree(f.XTrees[i]);
    ExprFree(f.YTrees[i]);
    f.XTrees[i] = f.YTrees[i] = nullptr;
  }
  std::fprintf(stderr, "live %zu\n", ExprLiveNodes());
}

// A run of `body` with graphics open as the program opens them and a fresh
// function set; the set is reported when the body returns.
inline Scenario DialogScenario(const std::string& script, std::function<void(FunctionSet&)> body) {
  Scenario sc;
  sc.host.machine.adapter = 9;
  sc.host.script = script;
  sc.entry = [body](int, char**) {
    Mouse = 0;
    GraphDriver = 0;
    SetMathTrap(TrapFatal);
    GraphicsInit();
    ClearMenuWindow();
    ClearGraphWindow();
    static FunctionSet f;
    FunctionSetInit(f);
    body(f);
    ReportFunctionSet(f);
    return 0;
  };
  return sc;
}

// The rest of the line that starts with `key` and a blank in the report; "?"
// when there is none.
inline std::string ReportLine(const std::string& err, const std::string& key) {
  const std::string start = key + " ";
  std::size_t at = 0;
  while (at < err.size()) {
    const std::size_t end = err.find('\n', at);
    const std::string line = err.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.compare(0, start.size(), start) == 0) return line.substr(start.size());
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return "?";
}

// A script item typing `text` (no blanks in it).
inline std::string Type(const std::string& text) { return text.empty() ? std::string() : "'" + text + "' "; }
// The edited line emptied, the text typed, Return.
inline std::string Enter(const std::string& text) { return "esc " + Type(text) + "ret "; }

// The pointer's way from where the program puts it to menu rows, as pointer
// keys; the pointer stays where the last pick left it.
struct PointerPath {
  int y = 174;
  bool inFrame = false;
  std::string To(int row) {
    std::string keys;
    if (!inFrame) {
      keys += "'666666666666666' ";  // x 1.237, inside the frame
      inFrame = true;
    }
    // Row k lies between pixel rows 45.2 + 22.62 (k - 1) and 45.2 + 22.62 k.
    const int target = static_cast<int>(45.24 + 22.62 * (row - 0.5) + 0.5);
    for (; target - y >= 10; y += 10) keys += "'2' ";
    for (; y - target >= 10; y -= 10) keys += "'8' ";
    for (; y < target; ++y) keys += "down ";
    for (; y > target; --y) keys += "up ";
    return keys + "ret ";
  }
};

// Where a text written at world (x, y) begins on the VGA screen.
inline void WorldToVga(double x, double y, int* column, int* row) {
  *column = static_cast<int>((174.0 * x + 174.0) / 0.83);
  *row = static_cast<int>(174.0 - 174.0 * y + 0.5);
}

// True when `text` is on the screen in `color` with its first character at world (x, y).
inline bool TextAt(const Screen& s, const std::string& text, int color, double x, double y) {
  int column = 0, row = 0;
  WorldToVga(x, y, &column, &row);
  for (const TextHit& h : FindText(s, text))
    if (h.color == color && h.x >= column - 1 && h.x <= column + 1 && h.y >= row - 1 && h.y <= row + 1) return true;
  return false;
}
