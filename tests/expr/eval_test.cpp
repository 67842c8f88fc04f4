// The evaluator: values, substitute results of division and remainder by
// zero, and the runtime's reports for math errors and FPU faults.
#include <cmath>
#include <limits>

#include "expr_test_util.h"

namespace {

using EvalTest = ExprTest;

constexpr double Inf = std::numeric_limits<double>::infinity();

struct ValueCase {
  const char* text;
  double x;
  double value;
  bool divByZero;
};

TEST_F(EvalTest, TextsEvaluateAtX) {
  const ValueCase cases[] = {
      {"x^2", 2, 4, false},
      {"sqr(x)", 2, 4, false},
      {"-x^2", 2, 4, false},
      {"-(x^2)", 2, -4, false},
      {"x min 1", 2, 1, false},
      {"x max 1", 2, 2, false},
      {"x min x", 2, 2, false},
      {"abs(-x)", 2, 2, false},
      {"log(100)", 2, 2, false},
      {"2^3^2", 0, 64, false},
      {"2^-1", 0, 0.5, false},
      {"8/4/2", 0, 1, false},
      {"1-2-3", 0, -4, false},
      {"x*sin(0)+cos(0)+exp(0)+tan(0)+arctan(0)+arcsin(0)+arccos(1)+ln(1)+sqrt(x)", 4, 4, false},
      {"y", 2, 0, false},  // a letter nobody set
      // remainders of whole numbers: truncation toward zero, 16-bit operands
      {"x%3", 7.9, 1, false},
      {"x%3", -7.9, -1, false},
      {"7.9%2.5", 0, 1, false},
      {"-7%2", 0, -1, false},
      {"40000%7", 0, 0, false},
      {"65541%3", 0, 2, false},
      {"x%-1", -32768, 0, false},
      {"x%7", -40000, 0, false},  // -40000 is 25536 in 16 bits
      {"7%x", -65535, 0, false},  // and -65535 is 1
      // substitute results
      {"1/x", 0, 1e10, true},
      {"0/x", 0, 0, true},
      {"5/0", 0, 5e10, true},
      {"x/0", 0, 0, true},
      {"-3/(x-x)", 1, -3e10, true},
      {"7%0", 0, 7, true},
      {"x%0.5", 2.75, 2.75, true},
      {"x%65536", 9, 9, true},
  };
  for (const ValueCase& c : cases) {
    ExprTree tree = Parse(c.text);
    ASSERT_NE(tree, nullptr) << c.text;
    const EvalOutcome outcome = EvalAt(tree.get(), c.x);
    EXPECT_EQ(outcome.mathType, 0) << c.text << ": " << Describe(outcome);
    EXPECT_EQ(outcome.fault, 0) << c.text << ": " << Describe(outcome);
    EXPECT_DOUBLE_EQ(outcome.value, c.value) << c.text << " at " << c.x;
    EXPECT_EQ(outcome.divByZero, c.divByZero) << c.text;
  }
  ExprTree ln = Parse("ln(exp(x))");
  EXPECT_NEAR(EvalAt(ln.get(), 2).value, 2, 1e-15);
}

TEST_F(EvalTest, DivisionByZeroStaysPendingUntilTaken) {
  ExprTree tree = Parse("1/x");
  ExprSetParam(0, ParamX);
  EXPECT_EQ(ExprEval(tree.get()), 1e10);
  ExprSetParam(4, ParamX);
  EXPECT_EQ(ExprEval(tree.get()), 0.25);  // a good sample does not clear it
  EXPECT_EQ(ExprTakeEvalError(), EvalDivByZero);
  EXPECT_EQ(ExprTakeEvalError(), 0);
}

struct ReportCase {
  const char* text;
  double x;
  int mathType;  // the hook's record ...
  const char* name;
  int fault;  // ... or the handler's code
};

TEST_F(EvalTest, MathErrorsAndFaultsReachTheRuntimeHandlers) {
  const ReportCase cases[] = {
      {"sqrt(x)", -1, FpDomain, "sqrt", 0},
      {"ln(x)", 0, FpSing, "log", 0},
      {"ln(x)", -1, FpDomain, "log", 0},
      {"log(x)", 0, FpSing, "log10", 0},
      {"log(x)", -1, FpDomain, "log10", 0},
      {"arccos(x)", 2, FpDomain, "acos", 0},
      {"arcsin(x)", -2, FpDomain, "asin", 0},
      {"exp(x)", 1000, FpOverflow, "exp", 0},
      {"x^0.5", -8, FpDomain, "pow", 0},
      {"x^-1", 0, FpSing, "pow", 0},
      {"x^400", 10, FpOverflow, "pow", 0},
      {"cos(x)", 1e19, FpTLoss, "cos", 0},
      {"sin(x)", -1e19, FpTLoss, "sin", 0},
      {"tan(x)", 1e19, FpTLoss, "tan", 0},
      {"sqr(x)", 1e200, 0, nullptr, FpFaultOverflow},
      {"x*x", 1e200, 0, nullptr, FpFaultOverflow},
      {"x+x", 1.7e308, 0, nullptr, FpFaultOverflow},
      {"x-(0-x)", 1.7e308, 0, nullptr, FpFaultOverflow},
      {"x/0.5", 1.7e308, 0, nullptr, FpFaultOverflow},
      {"x/0", 1e300, 0, nullptr, FpFaultOverflow},  // the substitute itself overflows
      {"x-x", Inf, 0, nullptr, FpFaultInvalid},
      {"0*x", Inf, 0, nullptr, FpFaultInvalid},
      {"x/x", Inf, 0, nullptr, FpFaultInvalid},
      {"3%x", Inf, 0, nullptr, FpFaultInvalid},
  };
  for (const ReportCase& c : cases) {
    ExprTree tree = Parse(c.text);
    ASSERT_NE(tree, nullptr) << c.text;
    const EvalOutcome outcome = EvalAt(tree.get(), c.x);
    EXPECT_EQ(outcome.mathType, c.mathType) << c.text << " at " << c.x << ": " << Describe(outcome);
    EXPECT_EQ(outcome.mathName, c.name != nullptr ? c.name : "") << c.text;
    EXPECT_EQ(outcome.fault, c.fault) << c.text << " at " << c.x << ": " << Describe(outcome);
  }
}

// The right operand of "/", "%" and "^" is computed first, so its failure is
// the one reported when both operands fail.
TEST_F(EvalTest, RightOperandOfQuotientRemainderAndPowerComesFirst) {
  for (const char* text : {"sqrt(0-1)/ln(0)", "sqrt(0-1)%ln(0)", "sqrt(0-1)^ln(0)"}) {
    ExprTree tree = Parse(text);
    const EvalOutcome outcome = EvalAt(tree.get(), 0);
    EXPECT_EQ(outcome.mathName, "log") << text;
    EXPECT_EQ(outcome.mathType, FpSing) << text;
  }
}

TEST_F(EvalTest, AbsentTreeIsZero) { EXPECT_EQ(ExprEval(nullptr), 0); }

}  // namespace
