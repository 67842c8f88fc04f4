// The compiled program against the tree walk: bit for bit the same values,
// substitutes and errors over random trees and points, with throwing handlers
// and with handlers that return; parametric pairs; the exact powers against pow.
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "expr/expr_compile.h"
#include "machine/fpu/fpmath.h"
#include "expr_test_util.h"

namespace {

using CompileTest = ExprTest;

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();

// The same bits (0 and -0 apart). A NaN's sign and payload are not fixed by the
// arithmetic (the FPU passes on one operand's, and the compiler may put either
// operand of a sum first) and nothing in the program reads them.
bool SameBits(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// SameOutcome, and a value of the same bits.
bool Identical(const EvalOutcome& a, const EvalOutcome& b) {
  return SameOutcome(a, b) && (a.mathType != 0 || a.fault != 0 || SameBits(a.value, b.value));
}

EvalOutcome RunAt(const ExprProgram& program, double x) {
  return OutcomeAt(x, [&program] { return ExprRun(program, nullptr); });
}

ExprProgram Compile(const ExprNode* tree) {
  ExprProgram program;
  ExprCompile(&program, &tree, 1);
  return program;
}

// Random trees of every operator, with numbers that overflow, underflow and
// leave the 16-bit range, odd parameter numbers, unknown codes and absent
// operands, and subtrees that stand more than once. One draw per statement, so
// that a seed gives the same trees whatever order a compiler evaluates
// arguments in.
struct TreeMaker {
  std::mt19937 rng;
  std::vector<ExprTree> earlier;

  int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

  ExprTree Leaf() {
    static const double numbers[] = {0, -0.0, 1, 2, 3, 0.5, -1, -2.5, 10, 100, 1e200, 1e-200, 32768, -32768.5, 70000};
    switch (Pick(12)) {
      case 0:
      case 1:
      case 2: return ExprMakeLeaf(OpParameter, ParamX);
      case 3: return ExprMakeLeaf(OpParameter, 24);
      case 4: {
        static const double odd[] = {26, -1, 23.5, 1e9};
        return ExprMakeLeaf(OpParameter, odd[Pick(4)]);
      }
      default: return ExprMakeNumber(numbers[Pick(15)]);
    }
  }

  ExprTree Make(int depth) {
    if (depth == 0 || Pick(10) < 2) return Leaf();
    if (!earlier.empty() && Pick(5) == 0) return ExprCopyOwned(earlier[static_cast<std::size_t>(Pick(static_cast<int>(earlier.size())))].get());
    ExprTree tree;
    const int kind = Pick(20);
    if (kind < 6) {
      const auto function = static_cast<std::int16_t>(OpAbs + Pick(12));
      tree = ExprMakeUnary(function, Make(depth - 1));
    } else if (kind < 7) {
      tree = ExprMakeUnary(OpNegate, Make(depth - 1));
    } else if (kind < 9) {
      static const double exponents[] = {2, 3, -1, -2, -3, 0.5};
      ExprTree exponent = Pick(3) == 0 ? Make(depth - 1) : ExprMakeNumber(exponents[Pick(6)]);
      tree = ExprMakeBinary(OpPower, Make(depth - 1), std::move(exponent));
    } else if (kind < 10) {
      // Codes the walk answers with 0, and operands that are absent.
      if (Pick(2) == 0) {
        ExprTree left = Make(depth - 1);
        tree = ExprMakeBinary(OpOpenParen, std::move(left), Make(depth - 1));
      } else {
        const auto code = static_cast<std::int16_t>(OpPlus + Pick(9));
        tree = ExprMakeBinary(code, Make(depth - 1), nullptr);
      }
    } else {
      static const std::int16_t binaries[] = {OpPlus, OpMinus, OpMult, OpDiv, OpMod, OpPower, OpMin, OpMax};
      const std::int16_t code = binaries[Pick(8)];
      ExprTree left = Make(depth - 1);
      tree = ExprMakeBinary(code, std::move(left), Make(depth - 1));
    }
    if (earlier.size() < 40) earlier.push_back(ExprCopyOwned(tree.get()));
    return tree;
  }
};

const double SpecialPoints[] = {0, -0.0, 1, -1, 2, 0.5, 1e-310, 1e200, -1e200, 32768, -32769.5, 1e19};

// body(tree, program, maker, point) for `rounds` random trees of depth 6, each
// compiled, with parameter 24 drawn; until a fatal failure.
template <class Body>
void ForRandomTrees(unsigned seed, int rounds, Body body) {
  TreeMaker maker{std::mt19937(seed), {}};
  std::uniform_real_distribution<double> point(-4, 4);
  for (int round = 0; round < rounds && !::testing::Test::HasFatalFailure(); ++round) {
    maker.earlier.clear();
    ExprTree tree = maker.Make(6);
    const ExprProgram program = Compile(tree.get());
    ExprSetParam(point(maker.rng), 24);
    body(tree.get(), program, maker, point);
  }
}

TEST_F(CompileTest, ProgramGivesTheWalksValuesAndErrors) {
  int values = 0, errors = 0, divisions = 0;
  ForRandomTrees(20261222, 4000, [&](const ExprNode* tree, const ExprProgram& program, TreeMaker& maker, auto& point) {
    for (int sample = 0; sample < 8; ++sample) {
      const double x = sample < 5 ? point(maker.rng) : SpecialPoints[maker.Pick(12)];
      const EvalOutcome expected = EvalAt(tree, x);
      const EvalOutcome actual = RunAt(program, x);
      (expected.mathType != 0 || expected.fault != 0 ? errors : values)++;
      divisions += expected.divByZero;
      ASSERT_TRUE(Identical(actual, expected))
          << Dump(tree) << " at X=" << x << ": " << Describe(actual) << ", the walk gives " << Describe(expected);
    }
  });
  // Both ways out must have been put to the test often.
  EXPECT_GT(values, 5000);
  EXPECT_GT(errors, 2000);
  EXPECT_GT(divisions, 500);
}

// ---- handlers that return: the walk goes on with the hook's result

std::vector<std::string> events;

int RecordingHook(FpException* e) {
  char text[120];
  std::snprintf(text, sizeof text, "%d %s %a %a", e->type, e->name, e->arg1, e->arg2);
  events.emplace_back(text);
  return 0;
}

void RecordingHandler(int code) {
  events.push_back("fault " + std::to_string(code));
  FpSetFaultHandler(RecordingHandler);  // a delivery uninstalls it
}

// The value and the errors met on the way, in order.
template <class Evaluate>
std::vector<std::string> Recorded(double x, Evaluate evaluate, double* value) {
  events.clear();
  ExprTakeEvalError();
  ExprSetParam(x, ParamX);
  FpSetMathErrHook(RecordingHook);
  FpSetFaultHandler(RecordingHandler);
  *value = evaluate();
  if (ExprTakeEvalError() == EvalDivByZero) events.emplace_back("div by zero");
  InstallThrowingHandlers();
  return events;
}

// Whether some subtree other than a leaf stands twice in the tree.
bool HasRepeats(const ExprNode* tree, std::set<std::string>& seen) {
  if (tree == nullptr || tree->Code == OpNumber || tree->Code == OpParameter) return false;
  if (!seen.insert(Dump(tree)).second) return true;
  return HasRepeats(tree->Left, seen) || HasRepeats(tree->Right, seen);
}

TEST_F(CompileTest, WithHandlersThatReturnTheSameErrorsInTheSameOrder) {
  TreeMaker maker{std::mt19937(4242), {}};
  std::uniform_real_distribution<double> point(-4, 4);
  int withErrors = 0, repeated = 0;
  for (int round = 0; round < 3000; ++round) {
    maker.earlier.clear();
    ExprTree tree = maker.Make(5);
    const ExprProgram program = Compile(tree.get());
    std::set<std::string> seen;
    const bool repeats = HasRepeats(tree.get(), seen);
    for (int sample = 0; sample < 4; ++sample) {
      const double x = sample < 3 ? point(maker.rng) : SpecialPoints[maker.Pick(12)];
      double walkValue = 0, runValue = 0;
      const auto walk = Recorded(x, [&] { return ExprEval(tree.get()); }, &walkValue);
      const auto run = Recorded(x, [&] { return ExprRun(program, nullptr); }, &runValue);
      const std::string where = Dump(tree.get()) + " at X=" + std::to_string(x);
      // A repeat is computed once: its errors are met once, the first of all where the walk meets it.
      if (repeats) {
        ASSERT_EQ(walk.empty(), run.empty()) << where;
        if (!walk.empty()) {
          ASSERT_EQ(run.front(), walk.front()) << where;
        }
        repeated += !walk.empty();
      } else {
        ASSERT_EQ(run, walk) << where;
      }
      ASSERT_TRUE(SameBits(runValue, walkValue)) << where << ": " << runValue << ", the walk gives " << walkValue;
      withErrors += !walk.empty();
    }
  }
  EXPECT_GT(withErrors, 1500);
  EXPECT_GT(repeated, 300);
}

TEST_F(CompileTest, RepeatedSubtreeIsComputedOnce) {
  ExprTree tree = Parse("sqrt(x)*2+sqrt(x)");
  const ExprProgram program = Compile(tree.get());
  double walkValue = 0, runValue = 0;
  const auto walk = Recorded(-1, [&] { return ExprEval(tree.get()); }, &walkValue);
  const auto run = Recorded(-1, [&] { return ExprRun(program, nullptr); }, &runValue);
  ASSERT_EQ(walk.size(), 2u);
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(run[0], walk[0]);
  EXPECT_TRUE(SameBits(runValue, walkValue));
}

// ---- a table of texts where the two could part

TEST_F(CompileTest, TextsAtTheirDifficultPoints) {
  struct Case {
    const char* text;
    double x;
  };
  const Case cases[] = {
      {"x^2", 1e200},          // pow's overflow, not the product's fault
      {"x^3", 1e120},          {"x^2", -0.0},          {"x^3", -0.0},       {"x^3", -1e-110},
      {"x^2", 1e-160},         {"sqr(x)", 1e200},      {"1/x", 0},          {"(1/x)^2", 0},
      {"x/0", 1e300},        {"x%0.5", 7.9},         {"7.9%x", -2.5},     {"x%3", 1e300},
      {"3%x", 1e300},          {"(x/0)%(1/x)", 0},     {"ln(x)+ln(x)", 0},  {"sqrt(x)^3", -2},
      {"exp(x)^2", 710},       {"(x-x)^(0-1)", 3},     {"abs(x-x)", 1},     {"(0-x) min x", 0},
      {"x max (x/0)", -1},     {"arcsin(x)^x", 2},     {"tan(x)*x^2", 1e19}, {"x^(1/3)", -8},
      {"x^-2", 0},             {"x^-3", -0.0},         {"x^-2", 1e200},     {"x^-1", 1e-320},
  };
  for (const Case& c : cases) {
    ExprTree tree = Parse(c.text);
    ASSERT_NE(tree, nullptr) << c.text;
    const EvalOutcome expected = EvalAt(tree.get(), c.x);
    const EvalOutcome actual = RunAt(Compile(tree.get()), c.x);
    EXPECT_TRUE(Identical(actual, expected))
        << c.text << " at X=" << c.x << ": " << Describe(actual) << ", the walk gives " << Describe(expected);
  }
}

TEST_F(CompileTest, PairRunsBothTreesInTurnAndStorageIsReused) {
  ExprTree x = Parse("cos(t)*sqrt(t)");
  ExprTree y = Parse("sin(t)*sqrt(t)");
  const ExprNode* trees[2] = {x.get(), y.get()};
  ExprProgram program;
  ExprCompile(&program, trees, 2);
  for (double t : {0.0, 0.5, 2.0, 7.25}) {
    ExprSetParam(t, ParamT);
    double results[2] = {0, 0};
    const double first = ExprRun(program, results);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(results[0]), std::bit_cast<std::uint64_t>(ExprEval(x.get()))) << t;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(results[1]), std::bit_cast<std::uint64_t>(ExprEval(y.get()))) << t;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(first), std::bit_cast<std::uint64_t>(results[0]));
  }
  // The X tree fails first, as the walk of X then Y would.
  ExprSetParam(-1, ParamT);
  EXPECT_EQ(Describe(RunAt(program, -1)), "math error 1 in sqrt");
  // Compiled again, with an absent tree: it counts as 0.
  const ExprNode* again[2] = {nullptr, y.get()};
  ExprCompile(&program, again, 2);
  ExprSetParam(2, ParamT);
  double results[2] = {1, 1};
  ExprRun(program, results);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(results[0]), std::bit_cast<std::uint64_t>(0.0));
  EXPECT_EQ(results[1], ExprEval(y.get()));
}

// ---- many samples in one pass: ExprRunLanes and ExprSweep

// A sweep: the samples visited and the trees' values there, and how it ended.
struct SweepRecord {
  std::vector<double> samples, values;
  EvalOutcome end;
};

SweepRecord Swept(const ExprProgram& program, int trees, double first, double step, int count) {
  SweepRecord r;
  r.end = OutcomeAt(first, [&] {
    ExprSweep(program, ParamX, first, step, count, [&](double sample, int lane) {
      r.samples.push_back(sample);
      for (int t = 0; t < trees; ++t) r.values.push_back(ExprResultAt(program, t, lane));
    });
    return 0.0;
  });
  return r;
}

// What walking the trees in turn at each sample gives, up to the first error.
SweepRecord Walked(const ExprNode* const* trees, int n, double first, double step, int count) {
  SweepRecord r;
  bool divided = false;
  double x = first;
  for (int i = 0; i < count; ++i, x += step) {
    std::vector<double> here;
    for (int t = 0; t < n; ++t) {
      const EvalOutcome o = EvalAt(trees[t], x);
      divided = divided || o.divByZero;
      if (o.mathType != 0 || o.fault != 0) {
        r.end = o;
        r.end.divByZero = divided;
        return r;
      }
      here.push_back(o.value);
    }
    r.samples.push_back(x);
    r.values.insert(r.values.end(), here.begin(), here.end());
  }
  r.end.divByZero = divided;
  return r;
}

std::string Differences(const SweepRecord& run, const SweepRecord& walk) {
  if (!SameOutcome(run.end, walk.end))
    return "ends with " + Describe(run.end) + ", the walk with " + Describe(walk.end);
  if (run.samples.size() != walk.samples.size())
    return "visits " + std::to_string(run.samples.size()) + " samples, the walk " + std::to_string(walk.samples.size());
  for (std::size_t i = 0; i < run.samples.size(); ++i)
    if (!SameBits(run.samples[i], walk.samples[i])) return "sample " + std::to_string(i) + " is another number";
  for (std::size_t i = 0; i < run.values.size(); ++i)
    if (!SameBits(run.values[i], walk.values[i]))
      return "value " + std::to_string(i) + ": " + std::to_string(run.values[i]) + ", the walk gives " +
             std::to_string(walk.values[i]);
  return "";
}

// Both ways to the exact error of a product, as ExactPowerTest has them.
class LanesTest : public ExprTest, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override {
    ExprPowersUseFma(true);
    ExprTest::TearDown();
  }
};

TEST_P(LanesTest, SweepGivesTheWalksValuesAndStopsAtItsError) {
  if (ExprPowersUseFma(GetParam()) != GetParam()) GTEST_SKIP() << "no fused multiply-add here";
  int stopped = 0, divided = 0, long_ = 0;
  const unsigned seed = GetParam() ? 515 : 616;
  ForRandomTrees(seed, 1500, [&](const ExprNode* tree, const ExprProgram& program, TreeMaker& maker, auto& point) {
    // Steps that reach 0 exactly, and others; sweeps shorter and longer than a pass.
    const bool exact = maker.Pick(2) == 0;
    const double step = exact ? 0.25 : point(maker.rng) / 50;
    const double first = exact ? -0.25 * maker.Pick(40) : point(maker.rng);
    const int count = 1 + maker.Pick(300);
    const SweepRecord walk = Walked(&tree, 1, first, step, count);
    const SweepRecord run = Swept(program, 1, first, step, count);
    ASSERT_EQ(Differences(run, walk), "") << Dump(tree) << " from " << first << " by " << step;
    stopped += walk.end.mathType != 0 || walk.end.fault != 0;
    divided += walk.end.divByZero;
    long_ += walk.samples.size() > 64;
  });
  // Every way a sweep goes must have been taken often.
  EXPECT_GT(stopped, 200);
  EXPECT_GT(divided, 100);
  EXPECT_GT(long_, 300);
}

TEST_P(LanesTest, PairSweepsBothTreesAndStopsAtTheFirstError) {
  if (ExprPowersUseFma(GetParam()) != GetParam()) GTEST_SKIP() << "no fused multiply-add here";
  ExprTree x = Parse("cos(x)*sqrt(x)+1/x");
  ExprTree y = Parse("sin(x)*ln(x)");
  const ExprNode* trees[2] = {x.get(), y.get()};
  ExprProgram program;
  ExprCompile(&program, trees, 2);
  // From 3 down through 0 (a division by zero, then ln's error at 0 in Y), and from -1 up (sqrt's at once).
  for (double first : {3.0, -1.0, 0.5}) {
    const double step = first == -1.0 ? 0.125 : -0.0625;
    const SweepRecord walk = Walked(trees, 2, first, step, 200);
    EXPECT_EQ(Differences(Swept(program, 2, first, step, 200), walk), "") << first;
    EXPECT_NE(walk.end.mathType, 0) << first;
  }
}

// A program with many values alive at once gets fewer lanes: its sweep is
// still the one sample at a time. Here (sum of sin(k*x)) + (sum of x*sin(k*x)),
// all over x: every sine is kept from the first sum to the second.
TEST_P(LanesTest, LargeProgramSweepsAsItRunsSampleBySample) {
  if (ExprPowersUseFma(GetParam()) != GetParam()) GTEST_SKIP() << "no fused multiply-add here";
  auto sine = [](int k) {
    return ExprMakeUnary(OpSin, ExprMakeBinary(OpMult, ExprMakeNumber(k), ExprMakeLeaf(OpParameter, ParamX)));
  };
  ExprTree sines = sine(1), products = ExprMakeBinary(OpMult, ExprMakeLeaf(OpParameter, ParamX), sine(1));
  for (int k = 2; k <= 700; ++k) {
    sines = ExprMakeBinary(OpPlus, std::move(sines), sine(k));
    ExprTree product = ExprMakeBinary(OpMult, ExprMakeLeaf(OpParameter, ParamX), sine(k));
    products = ExprMakeBinary(OpPlus, std::move(products), std::move(product));
  }
  ExprTree tree = ExprMakeBinary(OpDiv, ExprMakeBinary(OpPlus, std::move(sines), std::move(products)),
                                 ExprMakeLeaf(OpParameter, ParamX));
  const ExprProgram program = Compile(tree.get());
  EXPECT_LT(program.Lanes, 64);
  SweepRecord bySample;
  double x = -10;
  bySample.end = OutcomeAt(x, [&] {
    for (int i = 0; i < 201; ++i, x += 0.125) {
      ExprSetParam(x, ParamX);
      bySample.samples.push_back(x);
      bySample.values.push_back(ExprRun(program, nullptr));
    }
    return 0.0;
  });
  EXPECT_TRUE(bySample.end.divByZero);  // at 0
  ExprSetParam(0, ParamX);
  EXPECT_EQ(Differences(Swept(program, 1, -10, 0.125, 201), bySample), "");
  EXPECT_EQ(ParamValues[ParamX], bySample.samples.back());  // where the last run leaves it
}

// Each step with a constant operand, every function and the powers, at the
// points where a step could compute other bits or a quiet pass let through
// what the walk reports: one run per point gives the walk's outcome, and a
// lane is done only where the walk reports nothing and gives the same bits.
TEST_P(LanesTest, LanesAreDoneOnlyWhereTheWalkIsCleanAndGiveItsBits) {
  if (ExprPowersUseFma(GetParam()) != GetParam()) GTEST_SKIP() << "no fused multiply-add here";
  const char* const texts[] = {
      "x*3",      "3*x",       "x+0.5",    "0.5+x",    "x-7",      "7-x",        "x/3",       "3/x",
      "x/0",      "0/x",       "x^2",      "x^3",      "x^(0-2)",  "x^0.5",      "x^1.5",     "x^2.7",
      "2^x",      "0^x",       "(0-8)^x",  "x^x",      "x%3",      "7%x",        "x%0",       "sqr(x)",
      "sqrt(x)",  "ln(x)",     "log(x)",   "exp(x)",   "sin(x)",   "cos(x)",     "tan(x)",    "arcsin(x)",
      "arccos(x)", "arctan(x)", "abs(x)",  "-x",       "x min 1",  "1 max x",    "x*x+x/x",   "(x-x)^(0-1)",
      "sin(x)*x^2+1/x", "exp(x)^2", "x^2.5", "x^(1/2)", "x^(0-2.5)", "(0-2.5)^x", "x^(x-x+0.5)", "x*123456789",
      "0.000001/x", "sqrt(x)*x", "2*x+3*x-x*x", "x*x*x*x",
  };
  const double points[] = {0,       -0.0,     1,        -1,     2,     0.5,    -0.5,   3,      1e-310, -1e-310,
                           1e-160,  1e154,    1e155,    1e200,  -1e200, 1e308, -1e308, 709.5,  710,    -745.2,
                           32768,   -32769.5, 1e19,     0x1p63, -0x1p63, 0x1.fffffffffffffp62, 1.0 / 3, 7,
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(),
                           // Its square lies 0.499 ulp from x * x, and pow rounds it the other way.
                           -0x1.2dabd00b93e45p+2};
  const int count = static_cast<int>(sizeof points / sizeof points[0]);
  int done = 0, stopped = 0;
  for (const char* text : texts) {
    ExprTree tree = Parse(text);
    ASSERT_NE(tree, nullptr) << text;
    const ExprProgram program = Compile(tree.get());
    // One sample at a time, reporting: the walk's outcome at every point, errors and substitutes included.
    for (double x : points) {
      const EvalOutcome walk = EvalAt(tree.get(), x);
      const EvalOutcome run = RunAt(program, x);
      EXPECT_TRUE(Identical(run, walk)) << text << " at " << x << ": " << Describe(run) << ", the walk gives "
                                        << Describe(walk);
    }
    for (int k = 0; k < count;) {
      const int n = ExprRunLanes(program, ParamX, points + k, count - k);
      // The values first: the walks below run the program's own trees, not the program.
      std::vector<double> values;
      for (int lane = 0; lane < n; ++lane) values.push_back(ExprResultAt(program, 0, lane));
      for (int lane = 0; lane < n; ++lane) {
        const double x = points[k + lane];
        const EvalOutcome walk = EvalAt(tree.get(), x);
        EXPECT_TRUE(walk.mathType == 0 && walk.fault == 0 && !walk.divByZero && SameBits(values[lane], walk.value))
            << text << " at " << x << ": a lane gives " << values[lane] << ", the walk " << Describe(walk);
      }
      done += n;
      k += n;
      if (k < count) {
        ++stopped;
        ++k;  // for ExprRun to report: the table above
      }
    }
  }
  EXPECT_GT(done, 1000);
  EXPECT_GT(stopped, 200);
}

INSTANTIATE_TEST_SUITE_P(Products, LanesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Fused" : "Split"; });

// ---- the exact powers against pow

template <class Power>
EvalOutcome PowerOutcome(Power power, double x) {
  return OutcomeAt(0, [&] { return power(x); });
}

// x^n against pow, both ways to the exact error of a product: the fused multiply-add where the
// processor has one, and Dekker's splitting.
class ExactPowerTest : public ExprTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ExprTest::SetUp();
    if (!FpPowIsBounded) GTEST_SKIP() << "no exact powers with this C library's pow";
  }
  void TearDown() override {
    ExprPowersUseFma(true);
    ExprTest::TearDown();
  }
};

TEST_P(ExactPowerTest, GivePowsBitsAndErrors) {
  if (ExprPowersUseFma(GetParam()) != GetParam()) GTEST_SKIP() << "no fused multiply-add here";
  std::vector<double> points = {0,     -0.0,   1,       -1,      2,       3,       0.1,     -0.1,
                                1e-160, 1e-200, 1e-310,  -1e-310, 1e154,   1e155,   -1e155,  1e103,
                                1e200, -1e200,  0x1p-480, 0x1p480, 0x1p-481, 0x1p481, 0x1p-250, 0x1p250,
                                0x1.fffffffffffffp-251, 0x1.0000000000001p250, 0x1p-500, 0x1p500, 0x1p-501,
                                -0x1.0000000000001p500, 1.0 / 3, 49, Inf, -Inf, Nan,
                                std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
  std::mt19937_64 rng(8);
  std::uniform_real_distribution<double> mantissa(1, 2);
  for (int i = 0; i < 200000; ++i) {
    const double m = std::ldexp(mantissa(rng), static_cast<int>(rng() % 1200) - 600);
    points.push_back(rng() % 2 ? m : -m);
  }
  int fast = 0;
  for (double x : points) {
    for (int n : {-3, -2, -1, 2, 3, 4}) {
      const EvalOutcome exact = PowerOutcome([n](double v) { return ExprPowExact(v, n); }, x);
      ASSERT_TRUE(Identical(exact, PowerOutcome([n](double v) { return FpPow(v, n); }, x)))
          << "x^" << n << " at " << x << ": " << Describe(exact);
      fast += n == 2 && exact.mathType == 0 && std::isfinite(exact.value);
    }
  }
  EXPECT_GT(fast, 150000);
}

// The halves and the whole exponents, against pow both ways: by ExprPowExact, and by the
// program's own steps for the text x^y. Dense near 1, where the exact path may go closer to a
// midpoint, and across the range of the exact path (the fixed points go beyond it). The exact path must decide nearly all of them:
// a certificate that never holds would pass the comparisons alone.
TEST_P(ExactPowerTest, HalvesAndWholesGivePowsBitsInFunctionAndProgram) {
  if (ExprPowersUseFma(GetParam()) != GetParam()) GTEST_SKIP() << "no fused multiply-add here";
  std::vector<double> points = {0,       -0.0,    1,         4,         0.25,      2,          -2,
                                0x1p-7,  0x1p7,   0x1.fffffffffffffp-8, 0x1.fffffffffffffp6, 0x1p-250,
                                0x1p250, 0x1.0000000000001p250, 0x1.fffffffffffffp-251, 1e-310, Inf,
                                -Inf,    Nan,     std::numeric_limits<double>::max()};
  std::mt19937_64 rng(2718);
  std::uniform_real_distribution<double> mantissa(1, 2);
  std::vector<double> nearOne, wide;
  for (int i = 0; i < 60000; ++i) nearOne.push_back(std::ldexp(mantissa(rng), static_cast<int>(rng() % 16) - 8));
  for (int i = 0; i < 20000; ++i) wide.push_back(std::ldexp(mantissa(rng), static_cast<int>(rng() % 500) - 250));
  const double exponents[] = {-3, -2.5, -2, -1.5, -1, -0.5, 0.5, 1.5, 2, 2.5, 3};
  for (double y : exponents) {
    // Built, not parsed: the parser reads x^-2 as x^(-(2)), which is no number.
    ExprTree tree = ExprMakeBinary(OpPower, ExprMakeLeaf(OpParameter, ParamX), ExprMakeNumber(y));
    const std::string text = Dump(tree.get());
    const ExprProgram program = Compile(tree.get());
    int decided = 0, positive = 0;
    auto check = [&](double x) {
      const EvalOutcome pow = PowerOutcome([y](double v) { return FpPow(v, y); }, x);
      const EvalOutcome exact = PowerOutcome([y](double v) { return ExprPowExact(v, y); }, x);
      ASSERT_TRUE(Identical(exact, pow)) << "x^" << y << " at " << x << ": " << Describe(exact) << ", pow gives "
                                         << Describe(pow);
      const EvalOutcome run = RunAt(program, x);
      ASSERT_TRUE(Identical(run, EvalAt(tree.get(), x)))
          << text << " at " << x << ": " << Describe(run) << ", the walk gives " << Describe(EvalAt(tree.get(), x));
      double r = 0;
      if (ExprPowIsExact(x, y, &r)) {
        ASSERT_TRUE(SameBits(r, pow.value)) << "x^" << y << " at " << x;
        ++decided;
      }
      positive += x > 0 && std::isfinite(x);
    };
    for (double x : points) {
      check(x);
      check(-x);
    }
    decided = positive = 0;
    for (double x : nearOne) {
      check(x);
      check(-x);
    }
    // Near 1 only the neighbourhoods of midpoints (0.06 of the doubles) and the halves' negative bases go to pow.
    EXPECT_GT(decided, (std::fmod(y, 1.0) == 0 ? 1.8 : 0.9) * static_cast<double>(positive)) << text;
    decided = positive = 0;
    for (double x : wide) check(x);
    EXPECT_GT(decided, 0.85 * static_cast<double>(positive)) << text;
    // The program's lanes: each lane done gives pow's bits where pow reports nothing.
    for (const std::vector<double>* xs : {&points, &nearOne, &wide}) {
      std::size_t done = 0;
      for (std::size_t k = 0; k < xs->size();) {
        const int n = ExprRunLanes(program, ParamX, xs->data() + k, static_cast<int>(xs->size() - k));
        for (int lane = 0; lane < n; ++lane) {
          const double x = (*xs)[k + static_cast<std::size_t>(lane)];
          const EvalOutcome pow = PowerOutcome([y](double v) { return FpPow(v, y); }, x);
          ASSERT_TRUE(pow.mathType == 0 && SameBits(ExprResultAt(program, 0, lane), pow.value))
              << "x^" << y << " at " << x << ": a lane gives " << ExprResultAt(program, 0, lane) << ", pow "
              << Describe(pow);
        }
        done += static_cast<std::size_t>(n);
        k += static_cast<std::size_t>(n) + (k + static_cast<std::size_t>(n) < xs->size());
      }
      if (xs != &points) {
        EXPECT_GT(static_cast<double>(done), 0.95 * static_cast<double>(xs->size())) << text;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Products, ExactPowerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Fused" : "Split"; });

}  // namespace
