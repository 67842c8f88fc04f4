// The simplifier: one pass over a tree that folds constant subtrees, removes
// neutral and absorbing elements, merges equal operands, moves negations, and
// reorders sums and products so that constants meet in later passes.
//
// Offers: ExprSimplify.
#include <utility>

#include "expr/expr.h"
#include "expr/expr_owned.h"

namespace {

bool IsNumber(const ExprNode* node, double value) {
  return node != nullptr && node->Code == OpNumber && node->Value == value;
}

bool IsNegation(const ExprNode* node) { return node != nullptr && node->Code == OpNegate; }

// a op (p op q) becomes q op (a op p); then (p op q) op c becomes (q op c) op p.
// Only links move: the nodes stay those of the caller's tree.
void Reorder(ExprNode* node) {
  ExprNode* b = node->Right;
  if (b != nullptr && b->Code == node->Code) {
    ExprNode* a = node->Left;
    ExprNode* p = b->Left;
    ExprNode* q = b->Right;
    node->Left = q;
    b->Left = a;
    b->Right = p;
  }
  ExprNode* a = node->Left;
  if (a != nullptr && a->Code == node->Code) {
    ExprNode* p = a->Left;
    ExprNode* q = a->Right;
    ExprNode* c = node->Right;
    node->Right = p;
    a->Left = q;
    a->Right = c;
  }
}

ExprTree Simplify(ExprNode* node, bool& changed);

// S of a tree built only to be simplified again; the built tree is released.
ExprTree SimplifyBuilt(ExprTree built, bool& changed) { return Simplify(built.get(), changed); }

// The rewrite that fires for the node, or nothing.
ExprTree Rewrite(ExprNode* node, bool& changed) {
  ExprNode* a = node->Left;
  ExprNode* b = node->Right;
  switch (node->Code) {
    case OpPlus:
      if (IsNumber(b, 0)) return Simplify(a, changed);
      if (IsNumber(a, 0)) return Simplify(b, changed);
      if (ExprEqual(a, b)) {
        ExprTree sb = Simplify(b, changed);
        return ExprMakeBinary(OpMult, std::move(sb), ExprMakeNumber(2));
      }
      if (IsNegation(b)) {
        ExprTree sa = Simplify(a, changed);
        ExprTree sc = Simplify(b->Right, changed);
        return SimplifyBuilt(ExprMakeBinary(OpMinus, std::move(sa), std::move(sc)), changed);
      }
      if (IsNegation(a)) {
        ExprTree sb = Simplify(b, changed);
        ExprTree sc = Simplify(a->Right, changed);
        return SimplifyBuilt(ExprMakeBinary(OpMinus, std::move(sb), std::move(sc)), changed);
      }
      return nullptr;
    case OpMinus:
      if (IsNumber(b, 0)) return Simplify(a, changed);
      if (IsNumber(a, 0)) return ExprMakeUnary(OpNegate, Simplify(b, changed));
      if (ExprEqual(a, b)) return ExprMakeNumber(0);
      if (IsNegation(b)) {
        ExprTree sa = Simplify(a, changed);
        ExprTree sc = Simplify(b->Right, changed);
        return SimplifyBuilt(ExprMakeBinary(OpPlus, std::move(sa), std::move(sc)), changed);
      }
      return nullptr;
    case OpMult:
      if (IsNumber(b, 1)) return Simplify(a, changed);
      if (IsNumber(b, 0)) return ExprMakeNumber(0);
      if (IsNumber(a, 1)) return Simplify(b, changed);
      if (IsNumber(a, 0)) return ExprMakeNumber(0);
      if (ExprEqual(a, b)) return ExprMakeUnary(OpSqr, Simplify(b, changed));
      return nullptr;
    case OpDiv:
      if (IsNumber(b, 1)) return Simplify(a, changed);
      if (IsNumber(a, 0)) return ExprMakeNumber(0);
      if (ExprEqual(a, b)) return ExprMakeNumber(1);
      return nullptr;
    case OpPower:
      if (IsNumber(b, 0)) return ExprMakeNumber(1);
      if (IsNumber(b, 1)) return Simplify(a, changed);
      return nullptr;
    case OpNegate:
      if (IsNegation(b)) return Simplify(b->Right, changed);
      return nullptr;
    default:
      return nullptr;
  }
}

ExprTree Simplify(ExprNode* node, bool& changed) {
  if (node == nullptr) return nullptr;
  if (node->Code != OpNumber && !ExprUsesParam(node, -1)) {
    const double value = ExprEval(node);
    changed = true;
    return ExprMakeNumber(value);
  }
  if (node->Code == OpPlus || node->Code == OpMult) Reorder(node);
  if (ExprTree rewritten = Rewrite(node, changed)) {
    changed = true;
    return rewritten;
  }
  ExprTree copy = ExprMakeLeaf(node->Code, node->Code == OpNumber || node->Code == OpParameter ? node->Value : 0.0);
  copy->Right = Simplify(node->Right, changed).release();
  copy->Left = Simplify(node->Left, changed).release();
  return copy;
}

}  // namespace

ExprNode* ExprSimplify(ExprNode* tree, bool* changed) {
  bool local = false;
  return Simplify(tree, changed != nullptr ? *changed : local).release();
}
