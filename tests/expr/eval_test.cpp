// The evaluator: values, substitute results of division and remainder by
// zero, and the runtime's reports for math errors and FPU faults.
#include <cmath>
#include <limits>

#include "engine_cases.h"
#include "expr_test_util.h"

namespace {

using EvalTest = ExprTest;

TEST_F(EvalTest, TextsEvaluateAtX) {
  for (const TextValue& c : TextValues) {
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

TEST_F(EvalTest, MathErrorsAndFaultsReachTheRuntimeHandlers) {
  for (const MathReport& c : MathReports) {
    ExprTree tree = Parse(c.text);
    ASSERT_NE(tree, nullptr) << c.text;
    const EvalOutcome outcome = EvalAt(tree.get(), c.x);
    EXPECT_EQ(outcome.mathType, c.mathType) << c.text << " at " << c.x << ": " << Describe(outcome);
    EXPECT_EQ(outcome.mathName, c.name != nullptr ? c.name : "") << c.text;
    EXPECT_EQ(outcome.fault, c.fault) << c.text << " at " << c.x << ": " << Describe(outcome);
    const FpException record{c.mathType, c.name, 0, 0, 0};
    EXPECT_EQ(c.fault != 0 ? FpFaultMessage(c.fault) : FpErrorMessage(record), c.message) << c.text;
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
