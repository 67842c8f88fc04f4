// What the benchmarks share: handlers that turn the engine's math errors into
// exceptions, the median of runs, and a figure for a summary table.
//
// Offers: BenchMathHook, BenchFaultHandler, BenchMedian, BenchFigure.
#pragma once

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/fpu/fpmath.h"

inline int BenchMathHook(FpException*) { throw std::runtime_error("math error"); }
inline void BenchFaultHandler(int) { throw std::runtime_error("fpu fault"); }

inline double BenchMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The value in the format, or "-" where there is none (0 or less).
inline std::string BenchFigure(const char* format, double v) {
  if (!(v > 0)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, v);
  return text;
}
