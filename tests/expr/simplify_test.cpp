// The simplifier: single passes, the flag, reordering in place, folding, and
// release of everything when folding is interrupted.
#include "expr_test_util.h"

namespace {

using SimplifyTest = ExprTest;

enum FlagExpect { FlagDown, FlagUp };

struct PassCase {
  const char* text;
  const char* once;
  FlagExpect flag;
};

TEST_F(SimplifyTest, OnePassRewritesAsTheTableSays) {
  const PassCase cases[] = {
      {"0+x", "X", FlagUp},
      {"x-0", "X", FlagUp},
      {"x*1", "X", FlagUp},
      {"1*x", "X", FlagUp},
      {"x/1", "X", FlagUp},
      {"x^1", "X", FlagUp},
      {"-(-x)", "X", FlagUp},
      {"x*0", "0", FlagUp},
      {"0*x", "0", FlagUp},
      {"0/x", "0", FlagUp},
      {"x-x", "0", FlagUp},
      {"x/x", "1", FlagUp},
      {"x^0", "1", FlagUp},
      {"0-x", "(-X)", FlagUp},
      {"x+x", "X*2", FlagUp},
      {"sin(x)+sin(x)", "sin(X)*2", FlagUp},
      {"x*x", "sqr(X)", FlagUp},
      {"(x+1)*(1+x)", "sqr((1+X))", FlagUp},
      {"x+(-y)", "(X-Y)", FlagUp},
      {"(-y)+x", "(X-Y)", FlagUp},
      {"x-(-y)", "(X+Y)", FlagUp},
      {"2*3+x", "(6+X)", FlagUp},
      {"2*(3*x)", "X*6", FlagUp},
      {"(x*2)*3", "6*X", FlagUp},
      {"x+(y+z)", "(Z+(X+Y))", FlagDown},
      {"(x+y)+z", "((Y+Z)+X)", FlagDown},
      {"(2*x^1)*1", "X*2", FlagUp},
      {"2+x+3", "((X+3)+2)", FlagDown},
      {"sin(x)%2 min 3", "(sin(X)%2) min 3", FlagDown},
      {"x max y-x", "(X max Y-X)", FlagDown},
      {"sin(x*1)", "sin(X)", FlagUp},
      {"2^3", "8", FlagUp},
      {"sqrt(4)*x", "2*X", FlagUp},
      {"1/(-x)", "1/(-X)", FlagDown},
  };
  for (const PassCase& c : cases) {
    ExprTree tree = Parse(c.text);
    ASSERT_NE(tree, nullptr) << c.text;
    bool changed = false;
    ExprTree once = ExprOwn(ExprSimplify(tree.get(), &changed));
    EXPECT_EQ(Print(once.get()), c.once) << c.text;
    EXPECT_EQ(changed, c.flag == FlagUp) << c.text;
  }
}

TEST_F(SimplifyTest, TheFlagIsOnlyEverRaised) {
  ExprTree tree = Parse("x+y");
  bool changed = true;
  ExprTree once = ExprOwn(ExprSimplify(tree.get(), &changed));
  EXPECT_TRUE(changed);
}

TEST_F(SimplifyTest, ReorderingBringsConstantsTogetherInTheNextPass) {
  ExprTree tree = Parse("2+x+3");
  bool changed = false;
  ExprTree first = ExprOwn(ExprSimplify(tree.get(), &changed));
  EXPECT_EQ(Print(first.get()), "((X+3)+2)");
  EXPECT_FALSE(changed);
  ExprTree second = ExprOwn(ExprSimplify(first.get(), &changed));
  EXPECT_EQ(Print(second.get()), "(5+X)");
  EXPECT_TRUE(changed);
}

TEST_F(SimplifyTest, TheInputIsReorderedInPlaceAndSharesNoNodeWithTheResult) {
  ExprTree tree = Parse("x+(y+z)");
  const ExprNode* root = tree.get();
  ExprTree once = ExprOwn(ExprSimplify(tree.get(), nullptr));
  EXPECT_EQ(tree.get(), root);
  EXPECT_EQ(Print(tree.get()), "(Z+(X+Y))");
  tree.reset();  // the result stands on its own
  EXPECT_EQ(Print(once.get()), "(Z+(X+Y))");
}

TEST_F(SimplifyTest, FoldingADivisionByZeroLeavesItPending) {
  ExprTree tree = Parse("x*(1/0)");
  ExprTree once = ExprOwn(ExprSimplify(tree.get(), nullptr));
  EXPECT_EQ(Print(once.get()), "X*1e+10");
  EXPECT_EQ(ExprTakeEvalError(), EvalDivByZero);
}

TEST_F(SimplifyTest, AFoldThatFailsReleasesEverythingBuilt) {
  struct FailCase {
    std::string text;
    const char* name;
    int fault;
  };
  // The failing constant stands on the left, so that the right operand is
  // already built when the fold fails.
  const FailCase cases[] = {
      {"x*(1-sqr(2))^-0.5+sin(x)*2", "pow", 0},
      {"(x+1)*ln(0-1)-sqr(x)", "log", 0},
      {"x*sqr(1" + std::string(200, '0') + ")+x/y", "", FpFaultOverflow},
  };
  // The fold fails inside a reordered sum: in a shared tree, inside a link.
  const std::string reordered = "x+(ln(0-1)+x)";
  const FailCase all[] = {cases[0], cases[1], cases[2], {reordered, "log", 0}};
  for (const FailCase& c : all) {
    ExprTree plain = Parse(c.text);
    ASSERT_NE(plain, nullptr) << c.text;
    ExprTree shared = ExprShareTree(plain.get());
    for (ExprTree* tree : {&plain, &shared}) {
      const std::size_t live = ExprLiveNodes();
      InstallThrowingHandlers();
      try {
        ExprTree once = ExprOwn(ExprSimplify(tree->get(), nullptr));
        ADD_FAILURE() << c.text << " folded to " << Print(once.get());
      } catch (const MathLibFailure& e) {
        EXPECT_EQ(e.name, c.name) << c.text;
      } catch (const FpuFailure& e) {
        EXPECT_EQ(c.fault, e.code) << c.text;
      }
      EXPECT_EQ(ExprLiveNodes(), live) << c.text << (tree == &shared ? " shared" : " plain");
    }
  }
}

// A constant that only a reordering brings together, of more nodes than a
// fold walks: the pass folds it as the walk of its plain copy does.
TEST_F(SimplifyTest, AReorderedConstantOfManyNodesFoldsToTheWalksValue) {
  auto nest = [](std::int16_t code, int depth) {
    ExprTree t = ExprMakeNumber(0.5);
    for (int i = 0; i < depth; ++i) t = ExprMakeUnary(code, std::move(t));
    return t;
  };
  // a + (p + x), a and p constants of 2500 nodes each.
  ExprTree plain = ExprMakeBinary(OpPlus, nest(OpSin, 2500),
                                  ExprMakeBinary(OpPlus, nest(OpCos, 2500), ExprMakeLeaf(OpParameter, ParamX)));
  ExprTree constant = ExprMakeBinary(OpPlus, nest(OpSin, 2500), nest(OpCos, 2500));
  const double walked = ExprEval(constant.get());
  ExprTree shared = ExprShareTree(plain.get());
  bool changed = false;
  ExprTree once = ExprOwn(ExprSimplify(shared.get(), &changed));
  ASSERT_NE(once, nullptr);
  EXPECT_TRUE(changed);
  ASSERT_EQ(once->Code, OpPlus);
  ASSERT_EQ(once->Right->Code, OpNumber);
  EXPECT_EQ(once->Right->Value, walked);
  ExprTree fromPlain = ExprOwn(ExprSimplify(plain.get(), nullptr));
  EXPECT_EQ(Dump(once.get()), Dump(fromPlain.get()));
}

TEST_F(SimplifyTest, AbsentTreeStaysAbsent) {
  bool changed = false;
  EXPECT_EQ(ExprSimplify(nullptr, &changed), nullptr);
  EXPECT_FALSE(changed);
}

// ---- the differentiator's in-place passes against ExprSimplify

// One pass: the tree it gave (or the math error that ended it), its flag and
// the pending division by zero.
struct PassOutcome {
  std::string tree;
  std::string error;
  bool changed = false;
  std::int16_t evalError = 0;
};

PassOutcome PassOver(ExprNode* tree, ExprTree& result) {
  PassOutcome outcome;
  try {
    result = ExprOwn(ExprSimplify(tree, &outcome.changed));
    outcome.tree = Dump(result.get());
  } catch (const MathLibFailure& e) {
    outcome.error = "math error in " + e.name;
  } catch (const FpuFailure& e) {
    outcome.error = "fault " + std::to_string(e.code);
  }
  outcome.evalError = ExprTakeEvalError();
  return outcome;
}

// The same, the tree replaced by the pass's result.
PassOutcome RunPass(ExprTree& tree) {
  ExprTree result;
  const PassOutcome outcome = PassOver(tree.get(), result);
  if (outcome.error.empty()) tree = std::move(result);
  return outcome;
}

// A plain tree with shared subtrees (as a caller may build one), parts of it
// drawn shared at random.
ExprTree MixedCopy(const ExprNode* tree, std::mt19937& rng) {
  if (tree == nullptr) return nullptr;
  if (rng() % 3 == 0) return ExprShareTree(tree);
  ExprTree copy = ExprMakeLeaf(tree->Code, tree->Value);
  copy->Right = MixedCopy(tree->Right, rng).release();
  copy->Left = MixedCopy(tree->Left, rng).release();
  ExprUpdateSlot(copy.get());
  return copy;
}

// A pass over such a tree gives what it gives for a plain copy: the same tree,
// flag and errors. The caller's tree stays a tree of its own nodes and shared
// ones (read whole after the pass, and released), which a second pass
// simplifies as its plain copy.
TEST_F(SimplifyTest, MixedTreesSimplifyAsTheirPlainCopies) {
  std::mt19937 rng(77);
  ExprSetParam(0.75, ParamX);
  int mixed = 0;
  for (int round = 0; round < 1500; ++round) {
    ExprTree plain = RandomSimplifiable(rng, 6);
    ExprTree tree = MixedCopy(plain.get(), rng);
    if (ExprIsShared(tree.get())) continue;
    ++mixed;
    const std::string start = Dump(plain.get());
    for (int pass = 0; pass < 2; ++pass) {
      ExprTree input = PlainCopy(tree.get());
      const PassOutcome expected = RunPass(input);
      ExprTree once;
      const PassOutcome actual = PassOver(tree.get(), once);
      ASSERT_EQ(actual.error, expected.error) << start << " pass " << pass;
      if (!expected.error.empty()) break;
      EXPECT_EQ(actual.tree, expected.tree) << start << " pass " << pass;
      EXPECT_EQ(actual.changed, expected.changed) << start << " pass " << pass;
      EXPECT_EQ(actual.evalError, expected.evalError) << start << " pass " << pass;
      EXPECT_FALSE(Dump(tree.get()).empty());
    }
  }
  EXPECT_GT(mixed, 500) << mixed;
}

// Pass after pass, a shared tree simplifies as a plain copy of it does: to the
// same tree, with the same flag, folding errors and math errors; the two
// results are one node of the node table.
TEST_F(SimplifyTest, SharedTreesSimplifyAsTheirPlainCopies) {
  std::mt19937 rng(424242);
  ExprSetParam(0.75, ParamX);
  int errors = 0, unchanged = 0;
  for (int round = 0; round < 1500; ++round) {
    ExprTree plain = RandomSimplifiable(rng, 6);
    ExprTree shared = ExprShareTree(plain.get());
    ASSERT_TRUE(ExprIsShared(shared.get()));
    ASSERT_EQ(Dump(shared.get()), Dump(plain.get()));
    const std::string start = Dump(plain.get());
    for (int pass = 0; pass < 16; ++pass) {
      const std::string before = Dump(shared.get());
      const PassOutcome expected = RunPass(plain);
      const PassOutcome actual = RunPass(shared);
      ASSERT_EQ(actual.error, expected.error) << start << " pass " << pass;
      if (!expected.error.empty()) {
        ++errors;
        break;
      }
      ASSERT_EQ(actual.tree, expected.tree) << start << " pass " << pass;
      EXPECT_EQ(actual.changed, expected.changed) << start << " pass " << pass;
      EXPECT_EQ(actual.evalError, expected.evalError) << start << " pass " << pass;
      EXPECT_EQ(shared.get(), plain.get()) << start << " pass " << pass;
      if (actual.tree == before) ++unchanged;
      plain = PlainCopy(shared.get());
    }
  }
  // Both ways out were taken often enough to mean something.
  EXPECT_GT(errors, 30) << errors;
  EXPECT_GT(unchanged, 10000) << unchanged;
}

}  // namespace
