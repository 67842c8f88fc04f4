// The three derivatives of a function as the program forms them on entry:
// parse the text, then derive (with simplification) and print three times.
// GiNaC, where it is installed, forms the same three derivatives of the same
// texts in the same run; the ratios follow the benchmark table, with the
// goal each text meets or misses. The texts are the documented examples, the
// heavy ones (long products and sums, deep nests), the worst ones a search
// of 1023-character texts found, and the heaviest that a search of families
// of texts found still passing the bound. A text whose derivative is refused
// ("Too complex.") is never timed as a derivative: its run stops with the
// refusal, and the summary names it with the time the refusal took to answer. The
// summary gives each text's peak memory too: what the resident set grew by
// while a fresh process of this program (--peak-memory=INDEX) formed the
// three derivatives once, or met the refusal.
//
//   taskset -c 2 build/lumaplot_derive_bench --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
//   (one command line)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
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
  std::string name;
  std::string text;   // the engine's syntax
  std::string ginac;  // the same function for GiNaC
};

// A text in GiNaC's names of the functions (the texts use no log).
std::string ForGinac(std::string text) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"arctan(", "atan("}, {"ln(", "log("}})
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  return text;
}

std::string Repeat(const std::string& piece, const std::string& glue, int count) {
  std::string text = piece;
  for (int i = 1; i < count; ++i) text += glue + piece;
  return text;
}

std::string Fill(const std::string& first, const std::string& more, std::size_t limit = 1023) {
  std::string s = first;
  while (s.size() + more.size() <= limit) s += more;
  return s;
}

std::string Nest(const std::string& function, const std::string& inner, int depth) {
  std::string s = inner;
  for (int i = 0; i < depth; ++i) s = function + "(" + s + ")";
  return s;
}

// x nested in first, second, first, ... depth times, first innermost.
std::string Alternate(const std::string& first, const std::string& second, int depth) {
  std::string s = "x";
  for (int i = 0; i < depth; ++i) s = (i % 2 ? second : first) + s + ")";
  return s;
}

// before1*after*before2*after*... up to count.
std::string Indexed(const std::string& before, const std::string& after, int count) {
  std::string s;
  for (int k = 1; k <= count; ++k) s += (k > 1 ? "*" : "") + before + std::to_string(k) + after;
  return s;
}

// x*(x+1)*(x+2)*... up to x+last, or up to the line editor's length.
std::string ShiftedProduct(int last = 1 << 30) {
  std::string s = "x";
  for (int i = 1; i <= last; ++i) {
    const std::string factor = "*(x+" + std::to_string(i) + ")";
    if (s.size() + factor.size() > 1023) return s;
    s += factor;
  }
  return s;
}

std::vector<DerivedText> DerivedTexts() {
  const std::string different =
      "x*sin(x)*cos(x)*exp(x)*ln(x)*sqrt(x)*tan(x)*arctan(x)*(x+1)*(x+2)*(x+3)*(x+4)";
  const std::string product = ShiftedProduct();
  const std::string nested = Alternate("exp(", "sin(", 48);
  const std::string chain = [] {
    std::string c = "x";
    const char* const functions[] = {"sin(", "cos(", "exp(", "ln(", "sqrt(", "arctan("};
    for (int i = 0; i < 40; ++i) c = functions[i % 6] + c + ")";
    return c;
  }();
  const std::pair<std::string, std::string> named[] = {
      {"x^3", "x^3"},
      {"sin(x)", "sin(x)"},
      {"ln(x)", "ln(x)"},
      {"sqrt(x)", "sqrt(x)"},
      {"tan(x)", "tan(x)"},
      {"arctan(x)/sqrt(x+1)", "arctan(x)/sqrt(x+1)"},
      {"12 equal factors", Repeat("x", "*", 12)},
      {"12 different factors", different},
      {"28 equal factors", Repeat("x", "*", 28)},
      {"512 equal factors", Repeat("x", "*", 512)},
      {"sqrt nested 8 deep", Nest("sqrt", "x+1", 8)},
      {"sqrt nested 40 deep", Nest("sqrt", "x+1", 40)},
      {"six functions nested 40", chain},
      {"sum of x^3 (1023)", Fill("x^3", "+x^3")},
      {"sum of x*sin(x) (1023)", Fill("x*sin(x)", "+x*sin(x)")},
      {"sum of nested (1023)", Fill(chain, "+" + chain)},
      {"quotients (1023)", Fill("x", "/(x+1)")},
      {"product of (x+1)^3 (1023)", Fill("(x+1)^3", "*(x+1)^3")},
      // The worst the search found: long products of factors that differ or
      // grow, and deep nests.
      {"x*(x+1)*...*(x+k) (1023)", product},
      {"product of x^3 (1023)", Fill("x^3", "*x^3")},
      {"product of sin(x) (1023)", Fill("sin(x)", "*sin(x)")},
      {"exp, sin nested 48 deep", nested},
      {"product of sin(k*x), k to 59", Indexed("sin(", "*x)", 59)},
      {"product of arctan(x+k), k to 79", Indexed("arctan(x+", ")", 79)},
      // The heaviest that pass the bound, found by growing each family of
      // texts (products of equal or of different factors, nests, sums) until
      // a level is refused, and the one past each: the slowest answers.
      {"x*(x+1)*...*(x+54)", ShiftedProduct(54)},
      {"x*(x+1)*...*(x+55), refused", ShiftedProduct(55)},
      {"sin(k*x), k to 47", Indexed("sin(", "*x)", 47)},
      {"sin(k*x), k to 48, refused", Indexed("sin(", "*x)", 48)},
      {"exp(k*x), k to 47", Indexed("exp(", "*x)", 47)},
      {"exp(k*x), k to 48, refused", Indexed("exp(", "*x)", 48)},
      {"(x+k)^2, k to 49", Indexed("(x+", ")^2", 49)},
      {"x^k, k to 42", Indexed("x^", "", 42)},
      {"x^k, k to 43, refused", Indexed("x^", "", 43)},
      {"sqrt nested 41 deep", Nest("sqrt", "x+1", 41)},
      {"sqrt nested 42, refused", Nest("sqrt", "x+1", 42)},
      {"sin, exp nested 46 deep", Alternate("sin(", "exp(", 46)},
      {"exp(x)*x*...*x, 481 factors", "exp(x)*" + Repeat("x", "*", 481)},
  };
  std::vector<DerivedText> texts;
  for (const auto& [name, text] : named) texts.push_back({name, text, ForGinac(text)});
  return texts;
}

const std::vector<DerivedText> derivedTexts = DerivedTexts();

// Parse, then three derivatives each printed into a text of the program's
// size. Returns the length of the last text, or 0 when a level was refused.
std::size_t LumaplotThreeDerivatives(const std::string& text, int* refusedLevel) {
  std::string buffer = text;
  ExprNode* levels[4] = {ExprParse(buffer.data()), nullptr, nullptr, nullptr};
  char printed[1024];
  std::size_t length = 0;
  for (int i = 1; i <= 3; ++i) {
    levels[i] = ExprDerive(levels[i - 1], ParamX);
    if (ExprTakeDerivError() != 0) {
      *refusedLevel = i;
      length = 0;
      break;
    }
    length = ExprPrint(levels[i], printed, sizeof printed);
  }
  for (ExprNode* level : levels) ExprFree(level);
  return length;
}

// A refusal: the level refused, and the milliseconds the answer took.
struct Refusal {
  int level;
  double ms;
};
std::map<std::size_t, Refusal> refusals;  // by the text's index

void BM_ThreeDerivativesLumaplot(benchmark::State& state) {
  const std::size_t i = static_cast<std::size_t>(state.range(0));
  const DerivedText& t = derivedTexts[i];
  FpSetMathErrHook(BenchMathHook);
  FpSetFaultHandler(BenchFaultHandler);
  ExprTakeParseError();
  int refused = 0;
  const auto start = std::chrono::steady_clock::now();
  LumaplotThreeDerivatives(t.text, &refused);
  const std::chrono::duration<double, std::milli> answer = std::chrono::steady_clock::now() - start;
  if (refused != 0) {
    refusals[i] = Refusal{refused, answer.count()};
    state.SkipWithError(("refused at level " + std::to_string(refused) + ": Too complex.").c_str());
    for (auto _ : state) {
    }
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(LumaplotThreeDerivatives(t.text, &refused));
  state.SetLabel(t.name);
}

#ifdef LUMAPLOT_HAVE_GINAC
std::size_t GinacThreeDerivatives(const std::string& text, const GiNaC::symbol& x) {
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
  const DerivedText& t = derivedTexts[static_cast<std::size_t>(state.range(0))];
  const GiNaC::symbol x("x");
  for (auto _ : state) benchmark::DoNotOptimize(GinacThreeDerivatives(t.ginac, x));
  state.SetLabel(t.name);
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

// A figure of this process's /proc/self/status in kB ("VmRSS", "VmHWM"), or 0.
double StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, prefix.size(), prefix) == 0) return std::atof(line.c_str() + prefix.size());
  return 0;
}

// --peak-memory=INDEX: the three derivatives of one text, once, in a process
// of their own; prints by how many kB the resident set's peak rose above what
// the process held before.
int PrintPeakMemory(std::size_t i) {
  if (i >= derivedTexts.size()) return 2;
  FpSetMathErrHook(BenchMathHook);
  FpSetFaultHandler(BenchFaultHandler);
  const double before = StatusKilobytes("VmRSS");
  int refused = 0;
  try {
    LumaplotThreeDerivatives(derivedTexts[i].text, &refused);
  } catch (const std::runtime_error&) {
    return 1;  // a math error: no figure
  }
  std::printf("%.0f\n", StatusKilobytes("VmHWM") - before);
  return 0;
}

// The peak memory of the text's three derivatives in MB, measured in a fresh
// process (--peak-memory), or 0 where that could not run.
double PeakMegabytes(std::size_t i) {
  std::error_code error;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) return 0;
  const std::string command = "'" + self + "' --peak-memory=" + std::to_string(i);
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return 0;
  double kilobytes = 0;
  if (std::fscanf(child, "%lf", &kilobytes) != 1) kilobytes = 0;
  return pclose(child) == 0 ? kilobytes / 1024 : 0;
}

void PrintRatios(const Collector& c) {
  std::printf("\nThree derivatives (parse, derive, simplify, print), microseconds, and the engine's time\n"
              "as a multiple of GiNaC's (goal: at most 1.00x on each text):\n");
  std::printf("%-28s %12s %12s %10s %8s  %s\n", "text", "lumaplot", "GiNaC", "ratio", "peak MB", "goal");
  double worstPeak = 0;
  std::string worstName;
  std::vector<std::string> missed;
  int met = 0;
  for (std::size_t i = 0; i < derivedTexts.size(); ++i) {
    auto find = [&](const char* name) {
      auto it = c.micros.find(std::string(name) + "/" + std::to_string(i));
      return it == c.micros.end() ? 0.0 : it->second;
    };
    const double luma = find("BM_ThreeDerivativesLumaplot"), ginac = find("BM_ThreeDerivativesGinac");
    const std::string& name = derivedTexts[i].name;
    std::string verdict = "no peer";
    if (auto r = refusals.find(i); r != refusals.end()) {
      verdict = "missed: refused at level " + std::to_string(r->second.level) +
                BenchFigure(", answered after %.0f ms", r->second.ms);
      missed.push_back(name + " (refused)");
    } else if (luma > 0 && ginac > 0) {
      const bool ok = luma <= ginac;
      verdict = ok ? "met" : "missed";
      if (ok) {
        ++met;
      } else {
        missed.push_back(name + BenchFigure(" (%.2fx)", luma / ginac));
      }
    }
    const double peak = PeakMegabytes(i);
    if (peak > worstPeak) {
      worstPeak = peak;
      worstName = name;
    }
    std::printf("%-28s %12s %12s %10s %8s  %s\n", name.c_str(), BenchFigure("%.2f", luma).c_str(),
                BenchFigure("%.2f", ginac).c_str(), BenchFigure("%.2fx", ginac > 0 && luma > 0 ? luma / ginac : 0).c_str(),
                BenchFigure("%.1f", peak).c_str(), verdict.c_str());
  }
  std::printf("Goal, at most 1.00x GiNaC on every text: %s (met on %d of %zu texts",
              missed.empty() && met == static_cast<int>(derivedTexts.size()) ? "MET" : "MISSED", met, derivedTexts.size());
  if (!missed.empty()) {
    std::printf("; missed on");
    for (std::size_t k = 0; k < missed.size(); ++k) std::printf("%s %s", k == 0 ? "" : ",", missed[k].c_str());
  }
  std::printf(")\n");
  std::printf("Peak memory, at most 256 MB on every text: %s (the most: %s MB, %s)\n",
              worstPeak > 0 && worstPeak <= 256 ? "MET" : "MISSED", BenchFigure("%.1f", worstPeak).c_str(),
              worstName.c_str());
#ifndef LUMAPLOT_HAVE_GINAC
  std::printf("GiNaC is not installed (libginac-dev): no ratios.\n");
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], "--peak-memory=", 14) == 0)
    return PrintPeakMemory(static_cast<std::size_t>(std::strtoul(argv[1] + 14, nullptr, 10)));
  const int last = static_cast<int>(derivedTexts.size()) - 1;
  benchmark::RegisterBenchmark("BM_ThreeDerivativesLumaplot", BM_ThreeDerivativesLumaplot)
      ->DenseRange(0, last)
      ->Unit(benchmark::kMicrosecond);
#ifdef LUMAPLOT_HAVE_GINAC
  benchmark::RegisterBenchmark("BM_ThreeDerivativesGinac", BM_ThreeDerivativesGinac)
      ->DenseRange(0, last)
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
