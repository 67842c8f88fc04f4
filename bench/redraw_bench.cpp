// The full redraw on the headless machine: a function and its three
// derivatives, 1001 samples each, drawn by RedrawAll on VGA, in CPU time.
#include "redraw_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "bench_util.h"
#include "eval_texts.h"
#include "dialogs/dialogs.h"
#include "expr/expr_compile.h"
#include "expr/expr_owned.h"
#include "expr/expr.h"
#include "gui/screen.h"
#include "machine/host/headless/headless.h"
#include "matherr/matherr.h"
#include "shell/plot.h"
#include "shell/shell.h"

namespace {

constexpr double XFrom = 0.1, XTo = 2.0;  // the evaluator's sample range too

struct RedrawText {
  std::string name;
  std::string text;
  double goalMs;
};

const RedrawText redrawTexts[] = {
    {"sin(3*x)*x", "sin(3*x)*x", 1.0},
    {"exp(-(x^2))*cos(3*x)", "exp(-(x^2))*cos(3*x)", 1.0},
    {"arctan(x)/sqrt(x+1)", "arctan(x)/sqrt(x+1)", 1.0},
    {"12-factor product", BenchTwelveFactors, 5.0},
    {"sum of sines (1000)", BenchSumOfSines(), 10.0},
};

// Per text, the milliseconds of each run, and the iterations of the runs kept:
// the runs that only estimate the count are left out.
struct Figures {
  std::int64_t iterations = 0;
  std::vector<double> ms;
};
std::map<std::string, Figures> redrawMs;

// The headless machine, started once; graphics is open only while a redraw is
// measured, as it diverts standard output.
void StartMachine() {
  static bool started = false;
  if (started) return;
  started = true;
  HeadlessConfig config;
  config.machine.adapter = 9;  // VGA
  config.machine.mouseDriver = false;
  HeadlessStart(config);
}


// Whether the curve of this tree is completed over the range, with no error
// (by the compiled program: a derivative's tree walked as a tree would repeat
// its shared subtrees).
bool Completes(const ExprNode* tree) {
  SetMathTrap(TrapRecover);
  bool complete = true;
  try {
    ExprProgram program;
    ExprCompile(&program, &tree, 1);
    double x = XFrom;
    const double step = (XTo - XFrom) / NumOfSamples;
    for (int i = 0; i <= NumOfSamples; ++i, x += step) {
      ExprSetParam(x, ParamX);
      ExprRun(program, nullptr);
    }
  } catch (const MathTrapped&) {
    complete = false;
  }
  SetMathTrap(TrapFatal);
  TakeMathError();
  return complete && ExprTakeEvalError() == 0;
}

void BM_Redraw(benchmark::State& state, const RedrawText& t) {
  StartMachine();
  Mouse = 0;
  GraphDriver = 0;
  NumOfSamples = 1000;
  AutoScale = TrueInit;
  SetMathTrap(TrapFatal);
  static FunctionSet fs;
  FunctionSetInit(fs);
  fs.Kind = KindExplicit;
  fs.Xmin = XFrom;
  fs.Xmax = XTo;
  std::snprintf(fs.YTexts[0], FunctionTextSize, "%s", t.text.c_str());
  fs.YTrees[0] = ExprParse(fs.YTexts[0]);
  if (fs.YTrees[0] == nullptr) {
    state.SkipWithError("does not parse");
    return;
  }
  UpdateDerivatives(fs.Kind, fs.XTrees, fs.YTrees, fs.XTexts, fs.YTexts);
  std::size_t nodes = 0;
  for (int d = 0; d < 4; ++d) {
    ShowCurve[d] = TrueInit;
    nodes += ExprDistinctNodes(fs.YTrees[d]);
    if (fs.YTrees[d] == nullptr || !Completes(fs.YTrees[d])) {
      state.SkipWithError("a curve is absent or not completed");
      for (ExprNode* tree : fs.YTrees) ExprFree(tree);
      return;
    }
  }
  GraphicsInit();
  DrawnExtent = {1.0, -1.0, 0.0};
  RedrawAll(fs.XTrees, fs.YTrees, fs.XTexts, fs.YTexts, &fs.Xmin, &fs.Xmax, &fs.Ymax, fs.Tmin, fs.Tmax, fs.Kind);
  const std::clock_t start = std::clock();
  for (auto _ : state) {
    RedrawAll(fs.XTrees, fs.YTrees, fs.XTexts, fs.YTexts, &fs.Xmin, &fs.Xmax, &fs.Ymax, fs.Tmin, fs.Tmax, fs.Kind);
    benchmark::ClobberMemory();
  }
  const double cpuMs = 1e3 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  GraphicsClose();
  Figures& figures = redrawMs[t.name];
  const std::int64_t iterations = state.iterations();
  if (iterations > figures.iterations) figures = Figures{iterations, {}};
  if (iterations == figures.iterations) figures.ms.push_back(cpuMs / static_cast<double>(iterations));
  state.counters["distinctNodes"] = static_cast<double>(nodes);
  for (ExprNode*& tree : fs.YTrees) {
    ExprFree(tree);
    tree = nullptr;
  }
}

const bool registered = [] {
  for (const RedrawText& t : redrawTexts)
    benchmark::RegisterBenchmark(("BM_Redraw/" + t.name).c_str(), BM_Redraw, t)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

void PrintRedrawSummary() {
  if (redrawMs.empty()) return;
  std::printf("\nFull redraw, 4 curves x 1001 samples on VGA, X %g..%g (CPU ms, median of runs):\n", XFrom, XTo);
  std::printf("%-28s %10s %10s\n", "text", "redraw", "goal");
  std::string met, missed;
  for (const RedrawText& t : redrawTexts) {
    auto it = redrawMs.find(t.name);
    if (it == redrawMs.end()) continue;
    const double median = BenchMedian(it->second.ms);
    std::printf("%-28s %10.3f %9.0f%s\n", t.name.c_str(), median, t.goalMs, median <= t.goalMs ? "" : "  over");
    std::string& list = median <= t.goalMs ? met : missed;
    list += (list.empty() ? "" : ", ") + t.name;
  }
  if (!missed.empty()) std::printf("Redraw goals missed: %s.\n", missed.c_str());
  else if (!met.empty()) std::printf("Redraw goals met: every text run within its goal.\n");
}
