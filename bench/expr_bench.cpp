// Benchmarks of the expression engine: parse, print, and evaluation as the
// plotter does it, beside muparser and hand-written C++ in the same run (the
// three derivatives are derive_bench.cpp's). A summary of the ratios follows
// the benchmark table, with the goals met and missed.
//
// Evaluation: each text of eval_texts.h and each of its derivatives as the
// program forms them, at the plotter's default 100 steps (101 samples) and at
// 1000 (1001). The engine compiles the tree and sweeps it (ExprSweep) at every
// run, as every redraw does; muparser evaluates its parsed text of the same
// tree (its text written out in full, as it has no shared subtrees) at each
// sample, the parse left out, as a plotter built on it would keep the parser;
// the hand-written reference (native_gen.cpp) is each tree as C++, each
// distinct subtree once, inlined into its loop. All write the samples into an
// array.
//
//   taskset -c 3 build/lumaplot_bench --benchmark_filter=Eval --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true   (one command line)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_util.h"
#include "eval_texts.h"
#include "expr/expr.h"
#include "expr/expr_compile.h"
#include "machine/fpu/fpmath.h"
#include "redraw_bench.h"

#ifdef LUMAPLOT_HAVE_MUPARSER
#include <muParser.h>
#endif

namespace {

constexpr double SampleMin = 0.1, SampleMax = 2.0;
constexpr int StepCounts[] = {100, 1000};  // NumOfSamples: the default and the largest
constexpr int MostSamples = 1001;

// The hand-written reference: a function inlined into its sweep.
using NativeSweepFunction = void (*)(double first, double step, int count, double* out);
template <double (*F)(double)>
void NativeSweep(double first, double step, int count, double* out) {
  double x = first;
  for (int i = 0; i < count; ++i, x += step) out[i] = F(x);
}
struct NativeCode {
  int text, level;
  NativeSweepFunction sweep;
};
#include "natives.inc"

ExprNode* BenchParse(const std::string& text) {
  std::string buffer = text;
  ExprNode* tree = ExprParse(buffer.data());
  ExprTakeParseError();
  return tree;
}

// The tree in muparser's syntax, every operation in parentheses; empty for an
// operation it lacks or a text beyond a megabyte.
bool ForMuparser(const ExprNode* t, std::string& out) {
  if (out.size() > (1u << 20)) return false;
  if (t == nullptr) {
    out += "0";
    return true;
  }
  static const char* const functions[] = {"abs", "acos", "asin", "atan", "cos", "exp",
                                          "ln",  "log10", "sin", "",     "sqrt", "tan"};
  if (t->Code == OpNumber) {
    char text[40];
    std::snprintf(text, sizeof text, t->Value < 0 ? "(%.17g)" : "%.17g", t->Value);
    out += text;
    return true;
  }
  if (t->Code == OpParameter) {
    out += t->Value == ParamX ? "x" : "0";
    return true;
  }
  if (t->Code == OpSqr) {
    out += "((";
    const bool ok = ForMuparser(t->Right, out);
    out += ")^2)";
    return ok;
  }
  if (ExprIsFunction(t->Code) || t->Code == OpNegate) {
    out += t->Code == OpNegate ? "(-" : std::string(functions[t->Code - OpAbs]) + "(";
    const bool ok = ForMuparser(t->Right, out);
    out += ")";
    return ok;
  }
  const char* infix = t->Code == OpPlus    ? "+"
                      : t->Code == OpMinus ? "-"
                      : t->Code == OpMult  ? "*"
                      : t->Code == OpDiv   ? "/"
                      : t->Code == OpPower ? "^"
                                           : nullptr;
  if (t->Code == OpMin || t->Code == OpMax) {
    out += t->Code == OpMin ? "min(" : "max(";
    const bool ok = ForMuparser(t->Left, out);
    out += ",";
    const bool right = ForMuparser(t->Right, out);
    out += ")";
    return ok && right;
  }
  if (infix == nullptr) return false;
  out += "(";
  const bool ok = ForMuparser(t->Left, out);
  out += infix;
  const bool right = ForMuparser(t->Right, out);
  out += ")";
  return ok && right;
}

// Whether muparser parses and evaluates the text (it refuses some long ones).
bool MuparserTakes(const std::string& text) {
#ifdef LUMAPLOT_HAVE_MUPARSER
  try {
    double x = 1;
    mu::Parser parser;
    parser.DefineVar("x", &x);
    parser.SetExpr(text);
    parser.Eval();
  } catch (const mu::ParserError& e) {
    std::fprintf(stderr, "muparser refuses a text of %zu characters: %s\n", text.size(), e.GetMsg().c_str());
    return false;
  }
#endif
  return !text.empty();
}

// A text at one level of derivation, as the plotter draws it.
struct EvalRow {
  std::string name;  // the text with a mark per derivative
  ExprTree tree;
  std::string muparser;  // empty where muparser cannot take the tree
  NativeSweepFunction native = nullptr;
};

std::vector<EvalRow> MakeRows() {
  std::vector<EvalRow> rows;
  const std::vector<BenchText> texts = EvalTexts();
  for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
    ExprTree tree = ExprOwn(BenchParse(texts[static_cast<std::size_t>(i)].text));
    for (int level = 0; level < EvalLevels && tree != nullptr; ++level) {
      EvalRow row;
      row.name = texts[static_cast<std::size_t>(i)].name + std::string(static_cast<std::size_t>(level), '\'');
      if (!ForMuparser(tree.get(), row.muparser) || !MuparserTakes(row.muparser)) row.muparser.clear();
      for (const NativeCode& code : nativeCodes)
        if (code.text == i && code.level == level) row.native = code.sweep;
      ExprTree next = ExprOwn(ExprDerive(tree.get(), ParamX));
      ExprTakeDerivError();
      row.tree = std::move(tree);
      rows.push_back(std::move(row));
      tree = std::move(next);
    }
  }
  return rows;
}

std::vector<EvalRow> evalRows;  // made in main, after the engine's own start

double Step(int steps) { return (SampleMax - SampleMin) / steps; }

// ---- parse and print

std::string Shortened(const std::string& text) { return text.size() <= 40 ? text : text.substr(0, 37) + "..."; }

void BM_Parse(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    ExprNode* tree = BenchParse(text);
    benchmark::DoNotOptimize(tree);
    ExprFree(tree);
  }
  state.SetLabel(Shortened(text));
}

void BM_Print(benchmark::State& state, const std::string& text) {
  ExprNode* tree = BenchParse(text);
  char buffer[1024];
  for (auto _ : state) {
    std::size_t n = ExprPrint(tree, buffer, sizeof buffer);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetLabel(Shortened(buffer));
  ExprFree(tree);
}

// ---- evaluation of a sweep: the engine, muparser, hand-written code

void BM_EvalEngine(benchmark::State& state, const EvalRow* row, int steps) {
  FpSetMathErrHook(BenchMathHook);
  FpSetFaultHandler(BenchFaultHandler);
  static ExprProgram program;
  std::vector<double> out(MostSamples);
  const ExprNode* tree = row->tree.get();
  for (auto _ : state) {
    ExprCompile(&program, &tree, 1);
    int i = 0;
    ExprSweep(program, ParamX, SampleMin, Step(steps), steps + 1,
              [&](double, int lane) { out[static_cast<std::size_t>(i++)] = ExprResultAt(program, 0, lane); });
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (steps + 1));
}

#ifdef LUMAPLOT_HAVE_MUPARSER
void BM_EvalMuparser(benchmark::State& state, const EvalRow* row, int steps) {
  double x = 0;
  mu::Parser parser;
  parser.DefineVar("x", &x);
  parser.SetExpr(row->muparser);
  parser.Eval();
  std::vector<double> out(MostSamples);
  const double step = Step(steps);
  for (auto _ : state) {
    x = SampleMin;
    for (int i = 0; i <= steps; ++i, x += step) out[static_cast<std::size_t>(i)] = parser.Eval();
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (steps + 1));
}
#endif

void BM_EvalNative(benchmark::State& state, const EvalRow* row, int steps) {
  std::vector<double> out(MostSamples);
  for (auto _ : state) {
    row->native(SampleMin, Step(steps), steps + 1, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (steps + 1));
}

std::string RunName(const char* kind, std::size_t row, int steps) {
  return std::string(kind) + "/" + std::to_string(row) + "/" + std::to_string(steps + 1);
}

// ---- the summary of ratios

struct Collector : benchmark::ConsoleReporter {
  std::map<std::string, double> nsPerItem;  // run name -> nanoseconds per sample
  // With repetitions, the median of the runs stands for them.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      if (run.iterations > 0 && run.counters.count("items_per_second") > 0) {
        const double perSecond = run.counters.at("items_per_second");
        if (perSecond > 0) nsPerItem[run.run_name.function_name] = 1e9 / perSecond;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintRatios(const Collector& c) {
  auto find = [&](const std::string& name) {
    auto it = c.nsPerItem.find(name);
    return it == c.nsPerItem.end() ? 0.0 : it->second;
  };
  std::printf("\nEvaluation per sample (ns), compile and sweep as the plotter does them, at 101 and 1001 samples:\n"
              "the engine, muparser, hand-written C++, and the engine's time as a multiple of the other two.\n");
  std::printf("%-26s %7s %7s %7s %7s %7s | %7s %7s %7s %7s %7s\n", "text", "eng101", "mu101", "nat101", "/mu",
              "/nat", "eng1001", "mu1001", "nat1001", "/mu", "/nat");
  std::vector<double> ratios;
  double worst = 0;
  std::string worstName;
  int over = 0;
  for (std::size_t r = 0; r < evalRows.size(); ++r) {
    std::string line;
    bool any = false;
    for (int steps : StepCounts) {
      const double engine = find(RunName("BM_EvalEngine", r, steps)), mu = find(RunName("BM_EvalMuparser", r, steps)),
                   native = find(RunName("BM_EvalNative", r, steps));
      any = any || engine > 0;
      const double vsMu = engine > 0 && mu > 0 ? engine / mu : 0;
      if (vsMu > 0) {
        ratios.push_back(vsMu);
        over += vsMu > 1.0;
        if (vsMu > worst) {
          worst = vsMu;
          worstName = evalRows[r].name + " at " + std::to_string(steps + 1) + " samples";
        }
      }
      char part[96];
      std::snprintf(part, sizeof part, " %7s %7s %7s %7s %7s%s", BenchFigure("%.2f", engine).c_str(),
                    BenchFigure("%.2f", mu).c_str(), BenchFigure("%.2f", native).c_str(),
                    BenchFigure("%.2fx", vsMu).c_str(), BenchFigure("%.2fx", native > 0 ? engine / native : 0).c_str(),
                    steps == StepCounts[0] ? " |" : "");
      line += part;
    }
    if (any) std::printf("%-26s%s\n", evalRows[r].name.c_str(), line.c_str());
  }
  std::string without;
  for (const EvalRow& row : evalRows)
    if (row.muparser.empty()) without += (without.empty() ? "" : ", ") + row.name;
  if (!without.empty()) std::printf("no muparser figure (it refuses the text): %s\n", without.c_str());
  if (ratios.empty()) return;
  std::printf("engine vs muparser: median %.2fx, largest %.2fx (%s)\n", BenchMedian(ratios), worst, worstName.c_str());
  if (over == 0)
    std::printf("Goal met: at most 1.0x muparser on every text at 101 and at 1001 samples.\n");
  else
    std::printf("Goal missed: above 1.0x muparser in %d of %zu cases, by up to %.2fx (%s).\n", over, ratios.size(),
                worst, worstName.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  evalRows = MakeRows();
  const std::vector<BenchText> texts = EvalTexts();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    benchmark::RegisterBenchmark(("BM_Parse/" + std::to_string(i)).c_str(), BM_Parse, texts[i].text);
    benchmark::RegisterBenchmark(("BM_Print/" + std::to_string(i)).c_str(), BM_Print, texts[i].text);
  }
  for (std::size_t r = 0; r < evalRows.size(); ++r) {
    const EvalRow* row = &evalRows[r];
    for (int steps : StepCounts) {
      benchmark::RegisterBenchmark(RunName("BM_EvalEngine", r, steps).c_str(), BM_EvalEngine, row, steps)
          ->MinTime(0.1);
#ifdef LUMAPLOT_HAVE_MUPARSER
      if (!row->muparser.empty())
        benchmark::RegisterBenchmark(RunName("BM_EvalMuparser", r, steps).c_str(), BM_EvalMuparser, row, steps)
            ->MinTime(0.1);
#endif
      if (row->native != nullptr)
        benchmark::RegisterBenchmark(RunName("BM_EvalNative", r, steps).c_str(), BM_EvalNative, row, steps)
            ->MinTime(0.1);
    }
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  PrintRatios(collector);
  PrintRedrawSummary();
  benchmark::Shutdown();
  return 0;
}
