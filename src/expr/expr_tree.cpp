// Expression trees: node allocation and release, copy, structural equality,
// parameter search, and the parameter values the evaluator reads.
//
// Offers: ParamValues, ExprNewNode, ExprFreeNode, ExprFree, ExprCopy,
// ExprEqual, ExprUsesParam, ExprSetParam, ExprLiveNodes, and the owned-tree
// builders of expr_owned.h.
#include "expr/expr.h"
#include "expr/expr_owned.h"

double ParamValues[26] = {};

namespace {

std::size_t liveNodes = 0;

bool IsFunction(std::int16_t code) { return code >= OpAbs && code <= OpTan; }

}  // namespace

ExprNode* ExprNewNode() {
  ExprNode* node = new ExprNode{nullptr, nullptr, 0, 0.0};
  ++liveNodes;
  return node;
}

void ExprFreeNode(ExprNode* node) {
  if (node == nullptr) return;
  --liveNodes;
  delete node;
}

std::size_t ExprLiveNodes() { return liveNodes; }

// Right, then Left, then the node itself. Links that hold no operand are null,
// so this also releases the marked entries of the parser's stack.
void ExprFree(ExprNode* tree) {
  if (tree == nullptr) return;
  ExprFree(tree->Right);
  ExprFree(tree->Left);
  ExprFreeNode(tree);
}

ExprTree ExprMakeLeaf(std::int16_t code, double value) {
  ExprTree node(ExprNewNode());
  node->Code = code;
  node->Value = value;
  return node;
}

ExprTree ExprMakeNumber(double value) { return ExprMakeLeaf(OpNumber, value); }

ExprTree ExprMakeUnary(std::int16_t code, ExprTree right) {
  ExprTree node = ExprMakeLeaf(code, 0.0);
  node->Right = right.release();
  return node;
}

ExprTree ExprMakeBinary(std::int16_t code, ExprTree left, ExprTree right) {
  ExprTree node = ExprMakeLeaf(code, 0.0);
  node->Left = left.release();
  node->Right = right.release();
  return node;
}

ExprTree ExprCopyOwned(const ExprNode* tree) {
  if (tree == nullptr) return nullptr;
  ExprTree copy = ExprMakeLeaf(tree->Code, tree->Code == OpNumber || tree->Code == OpParameter ? tree->Value : 0.0);
  copy->Right = ExprCopyOwned(tree->Right).release();
  if (!IsFunction(tree->Code)) copy->Left = ExprCopyOwned(tree->Left).release();
  return copy;
}

ExprNode* ExprCopy(const ExprNode* tree) { return ExprCopyOwned(tree).release(); }

bool ExprEqual(const ExprNode* a, const ExprNode* b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (a->Code != b->Code) return false;
  switch (a->Code) {
    case OpPlus:
    case OpMult:
    case OpMin:
    case OpMax:
      return (ExprEqual(a->Right, b->Right) && ExprEqual(a->Left, b->Left)) ||
             (ExprEqual(a->Right, b->Left) && ExprEqual(a->Left, b->Right));
    case OpMinus:
    case OpDiv:
    case OpMod:
    case OpPower:
      return ExprEqual(a->Right, b->Right) && ExprEqual(a->Left, b->Left);
    case OpNumber:
    case OpParameter:
      return a->Value == b->Value;
    default:
      if (IsFunction(a->Code) || a->Code == OpNegate) return ExprEqual(a->Right, b->Right);
      return false;
  }
}

bool ExprUsesParam(const ExprNode* tree, int n) {
  if (tree == nullptr) return false;
  if (tree->Code == OpParameter) return n == -1 || tree->Value == n;
  return ExprUsesParam(tree->Right, n) || ExprUsesParam(tree->Left, n);
}

void ExprSetParam(double value, int n) {
  if (n >= 0 && n <= 25) ParamValues[n] = value;
}

std::size_t ExprNodeCount(const ExprNode* tree) {
  if (tree == nullptr) return 0;
  return 1 + ExprNodeCount(tree->Right) + ExprNodeCount(tree->Left);
}
