// Benchmarks of the expression engine: parse, print, evaluation per sample
// beside muparser and hand-written C++ in the same run (the three derivatives
// are derive_bench.cpp's). A summary of the ratios follows the benchmark table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "expr/expr.h"
#include "expr/expr_compile.h"
#include "machine/fpu/fpmath.h"
#include "bench_util.h"
#include "redraw_bench.h"

#ifdef LUMAPLOT_HAVE_MUPARSER
#include <muParser.h>
#endif

namespace {

constexpr int Samples = 1001;  // NumOfSamples at its largest, plus one
constexpr double SampleMin = 0.1, SampleMax = 2.0;

struct TypicalText {
  const char* text;      // the engine's syntax
  const char* muparser;  // the same function for muparser
  double (*native)(double x);
};

const TypicalText typicalTexts[] = {
    {"x^2+1", "x^2+1", [](double x) { return x * x + 1; }},
    {"sin(x)*cos(x)", "sin(x)*cos(x)", [](double x) { return std::sin(x) * std::cos(x); }},
    {"exp(-(x^2))", "exp(-(x^2))", [](double x) { return std::exp(-(x * x)); }},
    {"sqrt(abs(x))+ln(x^2+1)", "sqrt(abs(x))+ln(x^2+1)",
     [](double x) { return std::sqrt(std::fabs(x)) + std::log(x * x + 1); }},
    {"arctan(x)/sqrt(x+1)", "atan(x)/sqrt(x+1)", [](double x) { return std::atan(x) / std::sqrt(x + 1); }},
    {"(x^3-2*x)/(x^2+1)", "(x^3-2*x)/(x^2+1)", [](double x) { return (x * x * x - 2 * x) / (x * x + 1); }},
    {"sin(3*x) min cos(2*x)", "min(sin(3*x),cos(2*x))",
     [](double x) { return std::fmin(std::sin(3 * x), std::cos(2 * x)); }},
    {"log(x^2+1)*tan(x/4)", "log10(x^2+1)*tan(x/4)", [](double x) { return std::log10(x * x + 1) * std::tan(x / 4); }},
};
constexpr int TypicalCount = static_cast<int>(sizeof typicalTexts / sizeof typicalTexts[0]);


ExprNode* BenchParse(const std::string& text) {
  std::string buffer = text;
  ExprNode* tree = ExprParse(buffer.data());
  ExprTakeParseError();
  return tree;
}


double SampleAt(int i) { return SampleMin + (SampleMax - SampleMin) * i / (Samples - 1); }

// ---- parse and print

void BM_Parse(benchmark::State& state) {
  const std::string text = typicalTexts[state.range(0)].text;
  for (auto _ : state) {
    ExprNode* tree = BenchParse(text);
    benchmark::DoNotOptimize(tree);
    ExprFree(tree);
  }
  state.SetLabel(text);
}

void BM_Print(benchmark::State& state) {
  ExprNode* tree = BenchParse(typicalTexts[state.range(0)].text);
  char buffer[1024];
  for (auto _ : state) {
    std::size_t n = ExprPrint(tree, buffer, sizeof buffer);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetLabel(buffer);
  ExprFree(tree);
}

// ---- evaluation per sample: the engine, muparser, hand-written code

void BM_EvalLumaplot(benchmark::State& state) {
  ExprNode* tree = BenchParse(typicalTexts[state.range(0)].text);
  FpSetMathErrHook(BenchMathHook);
  FpSetFaultHandler(BenchFaultHandler);
  for (auto _ : state) {
    for (int i = 0; i < Samples; ++i) {
      ExprSetParam(SampleAt(i), ParamX);
      double y = ExprEval(tree);
      benchmark::DoNotOptimize(y);
    }
  }
  state.SetItemsProcessed(state.iterations() * Samples);
  state.SetLabel(typicalTexts[state.range(0)].text);
  ExprFree(tree);
}

// The compiled program of the same tree, compiled once, run per sample.
void BM_EvalCompiled(benchmark::State& state) {
  ExprNode* tree = BenchParse(typicalTexts[state.range(0)].text);
  ExprProgram program;
  ExprCompile(&program, &tree, 1);
  FpSetMathErrHook(BenchMathHook);
  FpSetFaultHandler(BenchFaultHandler);
  for (auto _ : state) {
    for (int i = 0; i < Samples; ++i) {
      ExprSetParam(SampleAt(i), ParamX);
      double y = ExprRun(program, nullptr);
      benchmark::DoNotOptimize(y);
    }
  }
  state.SetItemsProcessed(state.iterations() * Samples);
  state.SetLabel(typicalTexts[state.range(0)].text);
  ExprFree(tree);
}

#ifdef LUMAPLOT_HAVE_MUPARSER
void BM_EvalMuparser(benchmark::State& state) {
  double x = 0;
  mu::Parser parser;
  parser.DefineVar("x", &x);
  parser.SetExpr(typicalTexts[state.range(0)].muparser);
  for (auto _ : state) {
    for (int i = 0; i < Samples; ++i) {
      x = SampleAt(i);
      double y = parser.Eval();
      benchmark::DoNotOptimize(y);
    }
  }
  state.SetItemsProcessed(state.iterations() * Samples);
  state.SetLabel(typicalTexts[state.range(0)].muparser);
}
#endif

void BM_EvalNative(benchmark::State& state) {
  double (*volatile f)(double) = typicalTexts[state.range(0)].native;
  for (auto _ : state) {
    for (int i = 0; i < Samples; ++i) {
      double y = f(SampleAt(i));
      benchmark::DoNotOptimize(y);
    }
  }
  state.SetItemsProcessed(state.iterations() * Samples);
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
        if (perSecond > 0) nsPerItem[run.run_name.str()] = 1e9 / perSecond;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintRatios(const Collector& c) {
  std::printf("\nEvaluation per sample (ns): the tree walk, the compiled program, muparser, hand-written C++;\n"
              "the engine's time as a multiple of the others:\n");
  std::printf("%-24s %8s %8s %8s %8s %10s %10s %10s\n", "text", "walk", "compiled", "muparser", "native",
              "walk/mu", "compil/mu", "compil/nat");
  std::vector<double> compiledVsMu;
  for (int i = 0; i < TypicalCount; ++i) {
    auto find = [&](const char* name) {
      auto it = c.nsPerItem.find(std::string(name) + "/" + std::to_string(i));
      return it == c.nsPerItem.end() ? 0.0 : it->second;
    };
    const double walk = find("BM_EvalLumaplot"), compiled = find("BM_EvalCompiled"), mu = find("BM_EvalMuparser"),
                 native = find("BM_EvalNative");
    if (walk == 0 && compiled == 0) continue;
    if (compiled > 0 && mu > 0) compiledVsMu.push_back(compiled / mu);
    std::printf("%-24s %8s %8s %8s %8s %10s %10s %10s\n", typicalTexts[i].text, BenchFigure("%.2f", walk).c_str(),
                BenchFigure("%.2f", compiled).c_str(), BenchFigure("%.2f", mu).c_str(), BenchFigure("%.2f", native).c_str(),
                BenchFigure("%.2fx", mu > 0 ? walk / mu : 0).c_str(), BenchFigure("%.2fx", mu > 0 ? compiled / mu : 0).c_str(),
                BenchFigure("%.2fx", native > 0 ? compiled / native : 0).c_str());
  }
  if (!compiledVsMu.empty()) {
    std::printf("compiled vs muparser: median %.2fx, largest %.2fx (goals 1.0x and 1.3x)\n", BenchMedian(compiledVsMu),
                *std::max_element(compiledVsMu.begin(), compiledVsMu.end()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_Parse", BM_Parse)->DenseRange(0, TypicalCount - 1);
  benchmark::RegisterBenchmark("BM_Print", BM_Print)->DenseRange(0, TypicalCount - 1);
  benchmark::RegisterBenchmark("BM_EvalLumaplot", BM_EvalLumaplot)->DenseRange(0, TypicalCount - 1);
  benchmark::RegisterBenchmark("BM_EvalCompiled", BM_EvalCompiled)->DenseRange(0, TypicalCount - 1);
#ifdef LUMAPLOT_HAVE_MUPARSER
  benchmark::RegisterBenchmark("BM_EvalMuparser", BM_EvalMuparser)->DenseRange(0, TypicalCount - 1);
#endif
  benchmark::RegisterBenchmark("BM_EvalNative", BM_EvalNative)->DenseRange(0, TypicalCount - 1);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  PrintRatios(collector);
  PrintRedrawSummary();
  benchmark::Shutdown();
  return 0;
}
