// The three derivatives of a function as the program forms them on entry:
// parse the text, then derive (with simplification) and print three times.
// GiNaC, where it is installed, forms the same three derivatives of the same
// texts in the same run; the ratios follow the benchmark table.
//
//   taskset -c 2 build/lumaplot_derive_bench --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
//   (one command line)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_util.h"
#include "expr/expr.h"
#include "machine/fpu/fpmath.h"

#ifdef LUMAPLOT_HAVE_GINAC
#include <ginac/ginac.h>

#include <sstream>
#endif

namespace {

struct DerivedText {
  const char* text;   // the engine's syntax
  const char* ginac;  // the same function for GiNaC
};

const DerivedText derivedTexts[] = {
    {"x^3", "x^3"},          {"sin(x)", "sin(x)"}, {"ln(x)", "log(x)"},
    {"sqrt(x)", "sqrt(x)"},  {"tan(x)", "tan(x)"}, {"arctan(x)/sqrt(x+1)", "atan(x)/sqrt(x+1)"},
};
constexpr int DerivedCount = static_cast<int>(sizeof derivedTexts / sizeof derivedTexts[0]);


// Parse, then three derivatives each printed into a text of the program's
// size; returns the length of the last text, so that nothing is skipped.
std::size_t LumaplotThreeDerivatives(const char* text) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, "%s", text);
  ExprNode* levels[4] = {ExprParse(buffer), nullptr, nullptr, nullptr};
  std::size_t length = 0;
  for (int i = 1; i <= 3; ++i) {
    levels[i] = ExprDerive(levels[i - 1], ParamX);
    if (ExprTakeDerivError() != 0) throw std::runtime_error("no derivative");
    length = ExprPrint(levels[i], buffer, sizeof buffer);
  }
  for (ExprNode* level : levels) ExprFree(level);
  return length;
}

void BM_ThreeDerivativesLumaplot(benchmark::State& state) {
  const DerivedText& t = derivedTexts[state.range(0)];
  FpSetMathErrHook(BenchMathHook);
  FpSetFaultHandler(BenchFaultHandler);
  ExprTakeParseError();
  for (auto _ : state) benchmark::DoNotOptimize(LumaplotThreeDerivatives(t.text));
  state.SetLabel(t.text);
}

#ifdef LUMAPLOT_HAVE_GINAC
std::size_t GinacThreeDerivatives(const char* text, const GiNaC::symbol& x) {
  GiNaC::symtab table;
  table["x"] = x;
  GiNaC::parser reader(table);
  GiNaC::ex level = reader(text);
  std::size_t length = 0;
  for (int i = 1; i <= 3; ++i) {
    level = level.diff(x);
    std::ostringstream out;
    out << level;
    length = out.str().size();
  }
  return length;
}

void BM_ThreeDerivativesGinac(benchmark::State& state) {
  const DerivedText& t = derivedTexts[state.range(0)];
  const GiNaC::symbol x("x");
  for (auto _ : state) benchmark::DoNotOptimize(GinacThreeDerivatives(t.ginac, x));
  state.SetLabel(t.ginac);
}
#endif

// Microseconds per run of each benchmark: the median where repetitions were
// asked for, the single run otherwise.
struct Collector : benchmark::ConsoleReporter {
  std::map<std::string, double> micros;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
        micros[run.run_name.str()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintRatios(const Collector& c) {
  std::printf("\nThree derivatives (parse, derive, simplify, print), microseconds, and the engine's time\n"
              "as a multiple of GiNaC's (goal: at most 1.00x on each text):\n");
  std::printf("%-24s %12s %12s %10s\n", "text", "lumaplot", "GiNaC", "ratio");
  for (int i = 0; i < DerivedCount; ++i) {
    auto find = [&](const char* name) {
      auto it = c.micros.find(std::string(name) + "/" + std::to_string(i));
      return it == c.micros.end() ? 0.0 : it->second;
    };
    const double luma = find("BM_ThreeDerivativesLumaplot"), ginac = find("BM_ThreeDerivativesGinac");
    if (luma == 0) continue;
    std::printf("%-24s %12.2f %12s %10s\n", derivedTexts[i].text, luma, BenchFigure("%.2f", ginac).c_str(),
                BenchFigure("%.2fx", ginac > 0 ? luma / ginac : 0).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_ThreeDerivativesLumaplot", BM_ThreeDerivativesLumaplot)
      ->DenseRange(0, DerivedCount - 1)
      ->Unit(benchmark::kMicrosecond);
#ifdef LUMAPLOT_HAVE_GINAC
  benchmark::RegisterBenchmark("BM_ThreeDerivativesGinac", BM_ThreeDerivativesGinac)
      ->DenseRange(0, DerivedCount - 1)
      ->Unit(benchmark::kMicrosecond);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  PrintRatios(collector);
  benchmark::Shutdown();
  return 0;
}
