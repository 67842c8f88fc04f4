// Helpers for the engine's tests: parsing from std::string, printing to
// std::string, a prefix dump of tree structure, math error hooks and fault
// handlers that record and throw, and a fixture that checks every test
// leaves no node behind.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "expr/expr.h"
#include "expr/expr_owned.h"
#include "machine/fpu/fpmath.h"

// Thrown by the test hook and handler, as the program's own throw to its
// recovery point.
struct MathLibFailure {
  int type;
  std::string name;
};
struct FpuFailure {
  int code;
};

inline int ThrowingMathHook(FpException* e) { throw MathLibFailure{e->type, e->name != nullptr ? e->name : ""}; }
inline void ThrowingFaultHandler(int code) { throw FpuFailure{code}; }

inline void InstallThrowingHandlers() {
  FpSetMathErrHook(ThrowingMathHook);
  FpSetFaultHandler(ThrowingFaultHandler);
}

// Parses a copy of text; the copy's upper-cased form goes to *upper when given.
inline ExprTree Parse(const std::string& text, std::string* upper = nullptr) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(0);
  ExprTree tree = ExprOwn(ExprParse(buffer.data()));
  if (upper != nullptr) *upper = buffer.data();
  return tree;
}

inline std::string Print(const ExprNode* tree) {
  const std::size_t length = ExprPrint(tree, nullptr, 0);
  std::string text(length + 1, '\0');
  ExprPrint(tree, text.data(), text.size());
  text.resize(length);
  return text;
}

// The structure of a tree in prefix form: PLUS(X,2), NEG(X), SIN(X), 0.5.
std::string Dump(const ExprNode* tree);

// Resets the engine's pending codes and parameter values and installs throwing
// handlers before each test; afterwards checks that no node is left alive.
class ExprTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::size_t liveAtStart_ = 0;
};

// The value of text at X = x, or the failure that ended its evaluation.
struct EvalOutcome {
  double value = 0;
  int mathType = 0;  // a math library error: its type ...
  std::string mathName;  // ... and function
  int fault = 0;         // an FPU fault code
  bool divByZero = false;
};
EvalOutcome EvalAt(const ExprNode* tree, double x);
// The same for any evaluation: evaluate() run at X = x with throwing handlers.
template <class Evaluate>
EvalOutcome OutcomeAt(double x, Evaluate evaluate) {
  EvalOutcome outcome;
  ExprTakeEvalError();
  ExprSetParam(x, ParamX);
  InstallThrowingHandlers();
  try {
    outcome.value = evaluate();
  } catch (const MathLibFailure& e) {
    outcome.mathType = e.type;
    outcome.mathName = e.name;
  } catch (const FpuFailure& e) {
    outcome.fault = e.code;
  }
  outcome.divByZero = ExprTakeEvalError() == EvalDivByZero;
  return outcome;
}
bool SameOutcome(const EvalOutcome& a, const EvalOutcome& b);
std::string Describe(const EvalOutcome& outcome);

// Random trees rich in what the rewrites look for: the numbers 0 and 1, equal
// operands, negations, nested sums and products, constant subtrees to fold
// (some outside a function's domain, or dividing by zero).
ExprTree RandomSimplifiable(std::mt19937& rng, int depth);

// A copy of plain nodes only, whatever the tree's nodes are.
ExprTree PlainCopy(const ExprNode* tree);
