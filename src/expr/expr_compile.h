// The compiled evaluator: trees turned once into a flat program of steps over
// registers, which the plotter runs over its samples instead of walking the
// trees, many samples in one pass. A program gives, bit for bit, the values,
// substitutes and errors of ExprEval on each of its trees in turn, at the same
// step: the same runtime operations in the same order (the right operand
// first for "/", "%" and "^"), EvalDivByZero, the math error hook and the FPU
// faults.
//
// A subtree that stands more than once among the trees (a shared node, or
// equal plain subtrees) is computed once per run, where the walk meets it
// first. Until the first error the two are the same computation; after it the
// program's handlers never return, so the repeats the walk would still make
// are never reached. x^y for y = -3, -2.5, -2, -1.5, -1, -0.5, 0.5, 1.5, 2, 2.5
// and 3 takes exact products, quotients and square roots where they are
// proven to round as pow does (ExprPowExact), and pow otherwise.
//
// Running reads ParamValues and writes the program's own registers: one program
// runs on one thread at a time; it allocates nothing. Compiling keeps its
// working storage per thread.
//
// Offers: ExprStep, ExprParamRegister, ExprProgram, ExprCompile, ExprRun,
// ExprRunLanes, ExprResultAt, ExprSweepValues, ExprSweepChunk, ExprSweep,
// ExprPowExact, ExprPowIsExact, ExprPowersUseFma.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "expr/expr.h"

struct ExprStep {
  std::uint8_t Op;    // what the step computes (expr_compile.cpp)
  std::uint32_t Dst;  // the register written
  std::uint32_t A;    // the operand, or the left operand
  std::uint32_t B;    // the right operand
  double C;           // the constant operand of a step that has one
};

// A register that a run fills from ParamValues (or from the values of a sweep).
struct ExprParamRegister {
  std::uint32_t Register;
  int Param;
};

struct ExprProgram {
  std::vector<ExprStep> Steps;
  std::vector<std::uint32_t> Results;  // each tree's register
  std::vector<ExprParamRegister> Params;
  int Lanes = 1;
  // Register r's value at lane i at [r * Lanes + i]: the constants in place,
  // the others written by every run.
  mutable std::vector<double> Values;
};

// Compiles `count` trees (an absent tree counts as 0, as ExprEval has it) into
// *program, whose storage is reused. The trees are not needed afterwards.
void ExprCompile(ExprProgram* program, const ExprNode* const* trees, int count);

// One run at the current ParamValues: the value of each tree into results
// (as many as were compiled; nullptr: none). Returns the first tree's value,
// 0 when none was compiled.
double ExprRun(const ExprProgram& program, double* results);

// Runs the program at the first of `count` values of parameter `param` (as
// many as one pass takes), every other parameter at its ParamValues, as far as
// it goes without meeting anything the runtime would report or a division by
// zero: returns how many samples it ran, whose values ExprResultAt gives by
// lane (0 for the first). It reports nothing and leaves no error pending; the
// sample it stopped before is for ExprRun to report.
int ExprRunLanes(const ExprProgram& program, int param, const double* values, int count);

// Tree `tree`'s value at `lane` of the last ExprRunLanes, or at lane 0 after ExprRun.
inline double ExprResultAt(const ExprProgram& program, int tree, int lane) {
  const std::size_t r = program.Results[static_cast<std::size_t>(tree)];
  return program.Values[r * static_cast<std::size_t>(program.Lanes) + static_cast<std::size_t>(lane)];
}

// Fills values with up to count samples of a sweep: the first one itself when
// `first`, then each *last + step (as FpAdd gives it); *last becomes the last
// one. A sum that FpAdd would report ends the samples before it, unless it is
// the only one: then FpAdd reports it. Returns how many it filled.
int ExprSweepValues(double* values, int count, bool first, double* last, double step);

constexpr int ExprSweepChunk = 64;

// Runs the program at `count` samples of parameter `param`: first, then each
// the one before plus step (FpAdd), in order. After the run of a sample,
// visit(value, lane) sees it, the trees' values at ExprResultAt(program, tree,
// lane). Every error is reported at its sample after the samples before it
// were visited, as ExprSetParam and ExprRun at each sample in turn would, and
// ParamValues[param] is left at the last sample; the samples without one run
// many at a time.
template <class Visit>
void ExprSweep(const ExprProgram& program, int param, double first, double step, int count, Visit&& visit) {
  double values[ExprSweepChunk];
  double last = first;
  for (int i = 0; i < count;) {
    const int n = ExprSweepValues(values, std::min(count - i, ExprSweepChunk), i == 0, &last, step);
    for (int k = 0; k < n;) {
      const int done = ExprRunLanes(program, param, values + k, n - k);
      for (int j = 0; j < done; ++j) visit(values[k + j], j);
      k += done;
      if (k < n) {
        ExprSetParam(values[k], param);
        ExprRun(program, nullptr);
        visit(values[k], 0);
        ++k;
      }
    }
    i += n;
  }
  if (count > 0) ExprSetParam(last, param);  // as the last run of a sample leaves it
}

// FpPow(x, y), with its errors: for the exponents above by exact products,
// quotients and square roots where these are proven to give pow's bits.
double ExprPowExact(double x, double y);
// Whether ExprPowExact's own computation decides x^y (then its result goes to
// *r, unless r is nullptr), rather than pow: for tests and measurements.
bool ExprPowIsExact(double x, double y, double* r);
// The exact products use the processor's fused multiply-add where it has one,
// else Dekker's splitting; both give the same results. For tests: chooses the
// one, for ExprPowExact and ExprRun alike (the fused one only where there is
// one), and tells whether it is fused.
bool ExprPowersUseFma(bool wanted);
