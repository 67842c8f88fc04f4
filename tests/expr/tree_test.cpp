// Trees: equality, parameter search, copying, parameter values, and the
// node pool in sanitizer builds.
#include <cstdio>
#include <random>
#include <set>
#include <vector>

#include "expr_test_util.h"

namespace {

using TreeTest = ExprTest;

struct EqualCase {
  const char* a;
  const char* b;
  bool equal;
};

TEST_F(TreeTest, EqualityIsStructuralAndCommutativeWhereTheOperatorIs) {
  const EqualCase cases[] = {
      {"x+2", "2+x", true},        {"x-2", "2-x", false},       {"x min 2", "2 min x", true},
      {"x max 2", "2 max x", true}, {"x*2", "2*x", true},        {"x/2", "2/x", false},
      {"x%2", "2%x", false},       {"x^2", "2^x", false},       {"x+2", "x*2", false},
      {"2", "2", true},            {"2", "2.0000001", false},   {"x", "x", true},
      {"x", "y", false},           {"23", "x", false},  // same Value, number against letter
      {"sin(x)", "sin(x)", true},  {"sin(x)", "cos(x)", false}, {"-x", "-x", true},
      {"-x", "x", false},          {"(x+1)*(1+x)", "(1+x)*(x+1)", true},
      {"(x-1)*2", "2*(1-x)", false},
  };
  for (const EqualCase& c : cases) {
    ExprTree a = Parse(c.a);
    ExprTree b = Parse(c.b);
    ASSERT_TRUE(a && b) << c.a << " / " << c.b;
    EXPECT_EQ(ExprEqual(a.get(), b.get()), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(ExprEqual(b.get(), a.get()), c.equal) << c.b << " / " << c.a;
  }
  ExprTree x = Parse("x");
  EXPECT_TRUE(ExprEqual(nullptr, nullptr));
  EXPECT_FALSE(ExprEqual(x.get(), nullptr));
  EXPECT_FALSE(ExprEqual(nullptr, x.get()));
}

TEST_F(TreeTest, UsesParamFindsTheLetterAskedFor) {
  ExprTree tree = Parse("x*sin(t)");
  EXPECT_TRUE(ExprUsesParam(tree.get(), ParamX));
  EXPECT_TRUE(ExprUsesParam(tree.get(), ParamT));
  EXPECT_FALSE(ExprUsesParam(tree.get(), 0));
  EXPECT_TRUE(ExprUsesParam(tree.get(), -1));
  ExprTree constant = Parse("2+3");
  EXPECT_FALSE(ExprUsesParam(constant.get(), -1));
  ExprTree deep = Parse("-(1+2*abs(3 min a))");
  EXPECT_TRUE(ExprUsesParam(deep.get(), 0));
  EXPECT_FALSE(ExprUsesParam(deep.get(), 1));
  EXPECT_FALSE(ExprUsesParam(nullptr, -1));
}

void CollectNodes(const ExprNode* tree, std::set<const ExprNode*>& nodes) {
  if (tree == nullptr) return;
  nodes.insert(tree);
  CollectNodes(tree->Left, nodes);
  CollectNodes(tree->Right, nodes);
}

TEST_F(TreeTest, CopyIsDeepAndIndependent) {
  ExprTree original = Parse("arctan(x)/sqrt(x+1) - -2^y min 3 % x max 1");
  const std::string printed = Print(original.get());
  ExprTree copy = ExprCopyOwned(original.get());
  EXPECT_TRUE(ExprEqual(original.get(), copy.get()));
  EXPECT_EQ(Dump(copy.get()), Dump(original.get()));
  std::set<const ExprNode*> a, b;
  CollectNodes(original.get(), a);
  CollectNodes(copy.get(), b);
  for (const ExprNode* node : b) EXPECT_EQ(a.count(node), 0u);
  original.reset();
  EXPECT_EQ(Print(copy.get()), printed);
  EXPECT_EQ(ExprCopy(nullptr), nullptr);
  ExprFree(nullptr);
}

TEST_F(TreeTest, SetParamIgnoresNumbersOutsideTheAlphabet) {
  for (int i = 0; i < 26; ++i) ExprSetParam(i + 0.5, i);
  ExprSetParam(99, 26);
  ExprSetParam(99, -1);
  for (int i = 0; i < 26; ++i) EXPECT_EQ(ParamValues[i], i + 0.5) << i;
}

// Shared trees: equal subtrees one node, released by reference, and the
// ownership rules checked where the checks are on.
TEST_F(TreeTest, SharedTreesAreOneNodePerDistinctSubtree) {
  ExprTree a = Parse("sin(x)*sin(x)+sin(x)");
  ExprTree shared = ExprShareTree(a.get());
  ASSERT_TRUE(ExprIsShared(shared.get()));
  EXPECT_EQ(Dump(shared.get()), Dump(a.get()));
  EXPECT_EQ(ExprDistinctNodes(shared.get()), 4u);  // X, sin(X), the product, the sum
  EXPECT_EQ(ExprNodeCount(shared.get()), 8u);       // as a tree
  EXPECT_EQ(shared->Right, shared->Left->Left);
  ExprTree again = ExprShareTree(a.get());
  EXPECT_EQ(again.get(), shared.get());
  // A copy is one more reference; released in any order, the nodes go with the last.
  const std::size_t live = ExprLiveNodes();
  ExprTree copy = ExprCopyOwned(shared.get());
  EXPECT_EQ(copy.get(), shared.get());
  EXPECT_EQ(ExprLiveNodes(), live);
  shared.reset();
  again.reset();
  EXPECT_EQ(Print(copy.get()), "(sin(X)*sin(X)+sin(X))");
  copy.reset();
  EXPECT_EQ(ExprLiveNodes(), live - 4);
}

// The node table through growth and many removals in any order: a key still
// held is found as its node, a released one is made anew, and nothing else
// stays alive.
TEST_F(TreeTest, TheNodeTableFindsEveryHeldKeyThroughRemovals) {
  std::mt19937 rng(5);
  constexpr int Keys = 20000;
  const std::size_t live = ExprLiveNodes();
  ExprTree x = ExprShare(OpParameter, ParamX, nullptr, nullptr);
  std::vector<ExprTree> held;
  for (int i = 0; i < Keys; ++i)  // numbers and sums over them: keys of every kind of operand
    held.push_back(i % 2 ? ExprShareNumber(i) : ExprShare(OpPlus, 0, ExprHold(x.get()), ExprShareNumber(i)));
  std::vector<const ExprNode*> nodes;
  for (const ExprTree& t : held) nodes.push_back(t.get());
  std::vector<bool> kept(Keys);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < Keys; ++i) {
      kept[i] = rng() % 2 == 0;
      if (!kept[i]) held[i].reset();
    }
    for (int i = 0; i < Keys; ++i) {
      ExprTree again = i % 2 ? ExprShareNumber(i) : ExprShare(OpPlus, 0, ExprHold(x.get()), ExprShareNumber(i));
      if (kept[i]) {
        ASSERT_EQ(again.get(), nodes[i]) << "key " << i << " round " << round;
      } else {
        ASSERT_EQ(i % 2 ? again->Value : again->Right->Value, i) << "key " << i << " round " << round;
        nodes[i] = again.get();
        held[i] = std::move(again);
      }
    }
  }
  held.clear();
  x.reset();
  EXPECT_EQ(ExprLiveNodes(), live);
}

#ifdef LUMAPLOT_CHECKS
TEST(TreeChecksDeathTest, APlainNodeIsNeverHeldTwice) {
  EXPECT_DEATH(
      {
        ExprTree plain = ExprMakeNumber(1);
        ExprTree second = ExprHold(plain.get());
      },
      "Invariant broken");
}

TEST(TreeChecksDeathTest, ASharedNodeIsNotReleasedAsOneNode) {
  EXPECT_DEATH(
      {
        ExprTree shared = ExprShareNumber(1);
        ExprFreeNode(shared.get());
      },
      "Invariant broken");
}
#endif

#if defined(__SANITIZE_ADDRESS__)
#define EXPR_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EXPR_TEST_ASAN 1
#endif
#endif

#ifdef EXPR_TEST_ASAN
// The pool keeps released nodes for the next ones; until then the sanitizer
// still sees a released node as gone.
TEST(TreePoolDeathTest, AReleasedNodeReadAgainIsCaught) {
  EXPECT_DEATH(
      {
        ExprNode* node = ExprNewNode();
        node->Code = OpNumber;
        ExprFreeNode(node);
        std::printf("%d\n", node->Code);
      },
      "use-after-poison");
}
#endif

}  // namespace
