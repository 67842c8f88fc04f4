// The texts of the benchmarks of evaluation and redraw, shared by the
// evaluation bench, the generator of its hand-written reference
// (native_gen.cpp) and the redraw bench: each is evaluated as plotted, the
// function and the derivatives the program forms of it. The last two are the
// hard cases: a product of 12 factors, whose third derivative is 32690 nodes
// as a tree, and a sum of sines of 1000 characters.
//
// Offers: BenchText, BenchTwelveFactors, BenchSumOfSines, EvalTexts, EvalLevels.
#pragma once

#include <string>
#include <vector>

struct BenchText {
  std::string name;  // as the summaries show it
  std::string text;  // the engine's syntax
};

inline const char* const BenchTwelveFactors =
    "sin(x)*cos(x)*sin(2*x)*cos(2*x)*sin(3*x)*cos(3*x)*sin(4*x)*cos(4*x)*sin(5*x)*cos(5*x)*sin(6*x)*cos(6*x)";

// sin(1*x)+sin(2*x)+... up to 1000 characters.
inline std::string BenchSumOfSines() {
  std::string s = "sin(1*x)";
  for (int k = 2;; ++k) {
    const std::string term = "+sin(" + std::to_string(k) + "*x)";
    if (s.size() + term.size() > 1000) return s;
    s += term;
  }
}

inline std::vector<BenchText> EvalTexts() {
  std::vector<BenchText> texts;
  for (const char* text : {"x^2+1", "sin(x)*cos(x)", "exp(-(x^2))", "sqrt(abs(x))+ln(x^2+1)", "arctan(x)/sqrt(x+1)",
                           "(x^3-2*x)/(x^2+1)", "sin(3*x) min cos(2*x)", "log(x^2+1)*tan(x/4)"})
    texts.push_back({text, text});
  texts.push_back({"12-factor product", BenchTwelveFactors});
  texts.push_back({"sum of sines (1000)", BenchSumOfSines()});
  return texts;
}

// The function and its three derivatives, where they exist.
inline constexpr int EvalLevels = 4;
