// Properties over random functions: derivatives agree with central
// differences, and printed texts read back as the same trees, of the same value.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "expr_test_util.h"

namespace {

using PropertyTest = ExprTest;

// ---- random texts with a derivative rule for every construct

std::string RandomDifferentiable(std::mt19937& rng, int depth) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  if (depth == 0 || pick(10) < 3) {
    static const char* leaves[] = {"x", "x", "x", "a", "2", "3", "0.5", "1.5"};
    return leaves[pick(8)];
  }
  static const char* functions[] = {"sin", "cos", "exp", "ln", "log", "sqrt", "sqr", "tan", "arctan", "arcsin", "arccos"};
  static const char* exponents[] = {"2", "3", "0.5", "1.5"};
  static const char* operators[] = {"+", "-", "*", "/"};
  switch (pick(4)) {
    case 0: return std::string(functions[pick(11)]) + "(" + RandomDifferentiable(rng, depth - 1) + ")";
    case 1: return "(" + RandomDifferentiable(rng, depth - 1) + ")^" + exponents[pick(4)];
    case 2: return "(-" + RandomDifferentiable(rng, depth - 1) + ")";
    default:
      return "(" + RandomDifferentiable(rng, depth - 1) + operators[pick(4)] + RandomDifferentiable(rng, depth - 1) +
             ")";
  }
}

// The derivative, or nothing when folding one of its constants failed (a
// random text may hold arcsin(3)).
ExprTree DeriveOrNothing(const ExprNode* tree) {
  InstallThrowingHandlers();
  try {
    return ExprOwn(ExprDerive(tree, ParamX));
  } catch (const MathLibFailure&) {
  } catch (const FpuFailure&) {
  }
  return nullptr;
}

bool Usable(const EvalOutcome& o) {
  return o.mathType == 0 && o.fault == 0 && !o.divByZero && std::isfinite(o.value) && std::fabs(o.value) < 1e6;
}

// The derivative of f at x by central differences with step h, or NaN when
// f cannot be evaluated cleanly on both sides.
double CentralDifference(const ExprNode* f, double x, double h) {
  const EvalOutcome up = EvalAt(f, x + h);
  const EvalOutcome down = EvalAt(f, x - h);
  if (!Usable(up) || !Usable(down)) return NAN;
  return (up.value - down.value) / (2 * h);
}

TEST_F(PropertyTest, DerivativesAgreeWithCentralDifferences) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> point(-3, 3);
  ExprSetParam(0.7, 0);  // A, a constant for differentiation by X
  int compared[3] = {0, 0, 0};
  for (int round = 0; round < 300; ++round) {
    const std::string text = RandomDifferentiable(rng, 4);
    ExprTree levels[4];
    levels[0] = Parse(text);
    ASSERT_NE(levels[0], nullptr) << text;
    bool complete = true;
    for (int k = 1; k <= 3 && complete; ++k) {
      levels[k] = DeriveOrNothing(levels[k - 1].get());
      ASSERT_EQ(ExprTakeDerivError(), 0) << text << " level " << k;
      complete = levels[k] != nullptr;
    }
    if (!complete) continue;
    for (int sample = 0; sample < 8; ++sample) {
      const double x = point(rng);
      for (int k = 0; k < 3; ++k) {
        const EvalOutcome f = EvalAt(levels[k].get(), x);
        const EvalOutcome d = EvalAt(levels[k + 1].get(), x);
        if (!Usable(f) || !Usable(d)) continue;
        const double h = 1e-4 * std::fmax(1, std::fabs(x));
        const double coarse = CentralDifference(levels[k].get(), x, h);
        const double fine = CentralDifference(levels[k].get(), x, h / 2);
        const double scale = 1 + std::fabs(d.value) + std::fabs(f.value);
        // Near a singularity or a kink the two steps disagree: not well conditioned.
        if (!std::isfinite(coarse) || !std::isfinite(fine) || std::fabs(coarse - fine) > 1e-6 * scale) continue;
        ++compared[k];
        EXPECT_NEAR(d.value, fine, 1e-5 * scale)
            << "level " << k + 1 << " of " << text << " at X=" << x << ": " << Print(levels[k + 1].get());
      }
    }
  }
  // The property must have been put to the test, at every level.
  for (int k = 0; k < 3; ++k) EXPECT_GT(compared[k], 300) << "level " << k + 1;
}

// ---- random trees built directly, negative numbers and every operator included

ExprTree RandomTree(std::mt19937& rng, int depth) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  if (depth == 0 || pick(10) < 3) {
    static const double numbers[] = {0, 1, 2, 3, 0.5, 2.25, 10, 100, -1, -2.5, -0.5};
    if (pick(3) == 0) return ExprMakeLeaf(OpParameter, pick(2) == 0 ? ParamX : 24);
    return ExprMakeNumber(numbers[pick(11)]);
  }
  static const std::int16_t binaries[] = {OpPlus, OpMinus, OpMult, OpDiv, OpMod, OpPower, OpMin, OpMax};
  const int kind = pick(3);
  if (kind == 0) return ExprMakeUnary(static_cast<std::int16_t>(OpAbs + pick(12)), RandomTree(rng, depth - 1));
  if (kind == 1) return ExprMakeUnary(OpNegate, RandomTree(rng, depth - 1));
  const std::int16_t code = binaries[pick(8)];
  ExprTree left = RandomTree(rng, depth - 1);
  ExprTree right = RandomTree(rng, depth - 1);
  return ExprMakeBinary(code, std::move(left), std::move(right));
}

// The tree that the printed form of a tree reads back as. Two printed forms
// keep the value but not the shape: a negative number reads as the negation of
// its magnitude, and a negation of a product, quotient or remainder, printed
// (-A*B), reads as (-A)*B. Every other node must come back as it was.
ExprTree AsReadBack(const ExprNode* node) {
  if (node == nullptr) return nullptr;
  if (node->Code == OpNumber && std::signbit(node->Value))
    return ExprMakeUnary(OpNegate, ExprMakeNumber(-node->Value));
  const ExprNode* operand = node->Right;
  if (node->Code == OpNegate && (operand->Code == OpMult || operand->Code == OpDiv || operand->Code == OpMod) &&
      operand->Left->Code != OpPower) {
    ExprTree left = ExprMakeUnary(OpNegate, AsReadBack(operand->Left));
    return ExprMakeBinary(operand->Code, std::move(left), AsReadBack(operand->Right));
  }
  ExprTree copy = ExprMakeLeaf(node->Code, node->Value);
  copy->Right = AsReadBack(node->Right).release();
  copy->Left = AsReadBack(node->Left).release();
  return copy;
}

TEST_F(PropertyTest, PrintedTreesReadBackAsTheSameTreeWithTheSameValue) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> point(-4, 4);
  ExprSetParam(1.25, 24);  // Y
  int evaluated = 0;
  for (int round = 0; round < 2000; ++round) {
    ExprTree tree = RandomTree(rng, 5);
    const std::string printed = Print(tree.get());
    ExprTree back = Parse(printed);
    ASSERT_NE(back, nullptr) << printed << ": code " << ExprTakeParseError();
    EXPECT_EQ(Dump(back.get()), Dump(AsReadBack(tree.get()).get())) << printed;
    for (int sample = 0; sample < 4; ++sample) {
      const double x = point(rng);
      const EvalOutcome expected = EvalAt(tree.get(), x);
      const EvalOutcome actual = EvalAt(back.get(), x);
      if (expected.mathType == 0 && expected.fault == 0) ++evaluated;
      EXPECT_TRUE(SameOutcome(actual, expected))
          << printed << " at X=" << x << ": " << Describe(actual) << ", tree gives " << Describe(expected);
    }
  }
  EXPECT_GT(evaluated, 2000);
}

// Whether every number of the tree prints as itself, without exponent form.
bool NumbersPrintExactly(const ExprNode* tree) {
  if (tree == nullptr) return true;
  if (tree->Code == OpNumber) {
    char text[40];
    std::snprintf(text, sizeof text, "%g", tree->Value);
    if (std::strchr(text, 'e') != nullptr || std::strtod(text, nullptr) != tree->Value) return false;
  }
  return NumbersPrintExactly(tree->Left) && NumbersPrintExactly(tree->Right);
}

// Derivative texts are what a user edits after "Deriv -> Func.": where their
// numbers print exactly, they must read back as the same function.
TEST_F(PropertyTest, PrintedDerivativesReadBackWithTheSameValue) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> point(-3, 3);
  ExprSetParam(0.7, 0);
  int checked = 0;
  for (int round = 0; round < 300; ++round) {
    ExprTree tree = Parse(RandomDifferentiable(rng, 4));
    for (int level = 1; level <= 3; ++level) {
      tree = DeriveOrNothing(tree.get());
      ASSERT_EQ(ExprTakeDerivError(), 0);
      if (tree == nullptr) break;
      if (!NumbersPrintExactly(tree.get())) continue;
      const std::string printed = Print(tree.get());
      ExprTree back = Parse(printed);
      ASSERT_NE(back, nullptr) << printed;
      ++checked;
      for (int sample = 0; sample < 3; ++sample) {
        const double x = point(rng);
        EXPECT_TRUE(SameOutcome(EvalAt(back.get(), x), EvalAt(tree.get(), x))) << printed << " at X=" << x;
      }
    }
  }
  EXPECT_GT(checked, 200);
}

}  // namespace
