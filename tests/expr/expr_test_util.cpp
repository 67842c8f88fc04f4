// Helpers for the engine's tests (see expr_test_util.h).
#include "expr_test_util.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// Dump handles OpNumber and OpParameter before it calls this, so "?" in a dump marks an operator
// code that has no case here.
const char* CodeName(int code) {
  switch (code) {
    case OpAbs: return "ABS";
    case OpArcCos: return "ARCCOS";
    case OpArcSin: return "ARCSIN";
    case OpArcTan: return "ARCTAN";
    case OpCos: return "COS";
    case OpExp: return "EXP";
    case OpLn: return "LN";
    case OpLog: return "LOG";
    case OpSin: return "SIN";
    case OpSqr: return "SQR";
    case OpSqrt: return "SQRT";
    case OpTan: return "TAN";
    case OpPlus: return "PLUS";
    case OpMinus: return "MINUS";
    case OpMult: return "MULT";
    case OpDiv: return "DIV";
    case OpMod: return "MOD";
    case OpPower: return "POW";
    case OpNegate: return "NEG";
    case OpMin: return "MIN";
    case OpMax: return "MAX";
    default: return "?";
  }
}

}  // namespace

// Writes the tree as nested calls, left operand first, so two trees can be compared as strings. A
// node without a Left shows one operand, as in SIN(X), and a missing Right shows as "null".
std::string Dump(const ExprNode* tree) {
  if (tree == nullptr) return "null";
  if (tree->Code == OpNumber) {
    // Seventeen significant digits keep different doubles apart in the text.
    char number[40];
    std::snprintf(number, sizeof number, "%.17g", tree->Value);
    return number;
  }
  // Value holds the letter's index from A, so 24 prints as Y.
  if (tree->Code == OpParameter) return std::string(1, static_cast<char>('A' + static_cast<int>(tree->Value)));
  std::string text = CodeName(tree->Code);
  text += "(";
  if (tree->Left != nullptr) text += Dump(tree->Left) + ",";
  text += Dump(tree->Right) + ")";
  return text;
}

// The codes stay pending until taken, so leftovers of an earlier test are dropped here.
void ExprTest::SetUp() {
  ExprTakeParseError();
  ExprTakeEvalError();
  ExprTakeDerivError();
  for (double& v : ParamValues) v = 0;
  InstallThrowingHandlers();
  liveAtStart_ = ExprLiveNodes();
}

// Every tree a test builds must be released by now, or the count differs from the one SetUp took.
void ExprTest::TearDown() {
  EXPECT_EQ(ExprLiveNodes(), liveAtStart_) << "nodes left alive";
  FpSetMathErrHook(nullptr);
  FpSetFaultHandler(nullptr);
  ExprTakeEvalError();
}

EvalOutcome EvalAt(const ExprNode* tree, double x) {
  return OutcomeAt(x, [tree] { return ExprEval(tree); });
}

bool SameOutcome(const EvalOutcome& a, const EvalOutcome& b) {
  if (a.mathType != b.mathType || a.mathName != b.mathName || a.fault != b.fault || a.divByZero != b.divByZero)
    return false;
  // After an error or fault the values are not compared; otherwise two NaNs count as equal.
  if (a.mathType != 0 || a.fault != 0) return true;
  if (std::isnan(a.value)) return std::isnan(b.value);
  return a.value == b.value;
}

std::string Describe(const EvalOutcome& outcome) {
  char text[120];
  if (outcome.mathType != 0)
    std::snprintf(text, sizeof text, "math error %d in %s", outcome.mathType, outcome.mathName.c_str());
  else if (outcome.fault != 0)
    std::snprintf(text, sizeof text, "fault %d", outcome.fault);
  else
    std::snprintf(text, sizeof text, "%.17g%s", outcome.value, outcome.divByZero ? " (div by zero)" : "");
  return text;
}

// Depth bounds the recursion: at 0 a leaf is forced, above it three draws in ten give one. The
// same generator state gives the same tree.
ExprTree RandomSimplifiable(std::mt19937& rng, int depth) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  if (depth == 0 || pick(10) < 3) {
    static const double numbers[] = {0, 1, 1, 2, -1, 0.5, 3};
    if (pick(2) == 0) return ExprMakeLeaf(OpParameter, pick(3) == 0 ? 24 : ParamX);
    return ExprMakeNumber(numbers[pick(7)]);
  }
  // Repeated entries weight the draw: OpNegate comes up two times in six.
  static const std::int16_t unaries[] = {OpNegate, OpNegate, OpSin, OpSqr, OpLn, OpExp};
  static const std::int16_t binaries[] = {OpPlus, OpPlus, OpMult, OpMult, OpMinus, OpDiv, OpPower, OpMod, OpMin};
  // One draw per statement, so that every compiler builds the same trees.
  if (pick(4) == 0) {
    const std::int16_t code = unaries[pick(6)];
    return ExprMakeUnary(code, RandomSimplifiable(rng, depth - 1));
  }
  ExprTree left = RandomSimplifiable(rng, depth - 1);
  // One time in six the right operand repeats the left, giving shapes like x+x. The copy must
  // precede the move of left below.
  ExprTree right = pick(6) == 0 ? ExprCopyOwned(left.get()) : RandomSimplifiable(rng, depth - 1);
  const std::int16_t code = binaries[pick(9)];
  return ExprMakeBinary(code, std::move(left), std::move(right));
}

// A node reached by two paths is copied once for each. release() hands each child to its parent.
ExprTree PlainCopy(const ExprNode* tree) {
  if (tree == nullptr) return nullptr;
  ExprTree copy = ExprMakeLeaf(tree->Code, tree->Value);
  copy->Right = PlainCopy(tree->Right).release();
  copy->Left = PlainCopy(tree->Left).release();
  // Runs once both children are attached, so slots are updated from the leaves up.
  ExprUpdateSlot(copy.get());
  return copy;
}
