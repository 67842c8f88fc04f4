// The simplifier: one pass over a tree that folds constant subtrees, removes
// neutral and absorbing elements, merges equal operands, moves negations, and
// reorders sums and products so that constants meet in later passes.
//
// The result is a shared tree (expr_owned.h). What a pass makes of a subtree
// depends on that subtree alone, so a shared node is simplified once in a
// pass: its result, and whether a rewrite fired in it, stay in its slot for
// the memo's life. A shared node that a pass gives back as it is, with no
// rewrite, is marked settled for good, and every later pass (the
// differentiator's mostly meet what earlier ones left) takes it as it is
// without a visit. A plain tree, the caller's, is walked as it stands, and
// its sums and products are reordered in place, as the pass has always done
// to its input; a shared node is never changed: its reordering is made of
// links (expr_owned.h), plain nodes over its operands that live while the
// node is simplified, so that only what the pass gives back joins the table.
//
// Folding evaluates at the node where the walk meets a constant subtree,
// first to last in the walk's order, so EvalDivByZero, the math error hook and
// the FPU faults come as from a walk of the whole tree: a subtree met again is
// one whose folds have all been made without a throw.
//
// Offers: ExprSimplify, ExprSimplifyShared.
#include <utility>

#include "expr/expr.h"
#include "expr/expr_compile.h"
#include "expr/expr_owned.h"

namespace {

// A constant subtree of more nodes than this (counted as a tree) is folded by
// the compiled program, which computes each of its distinct subtrees once, to
// the walk's bits.
constexpr std::uint32_t FoldWalkLimit = 4096;

bool IsNumber(const ExprNode* node, double value) {
  return node != nullptr && node->Code == OpNumber && node->Value == value;
}

bool IsNegation(const ExprNode* node) { return node != nullptr && node->Code == OpNegate; }

bool IsLeaf(const ExprNode* node) {
  return (node->Code == OpNumber || node->Code == OpParameter) && node->Right == nullptr && node->Left == nullptr;
}

// Whether a node of this code has rewrites.
bool HasRewrites(std::int16_t code) {
  return (code >= OpPlus && code <= OpDiv) || code == OpPower || code == OpNegate;
}

// ExprEqual, with operands of different codes or sizes (most) told apart here.
bool Equal(const ExprNode* a, const ExprNode* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->Code == b->Code && ExprSlotOf(a).Size == ExprSlotOf(b).Size && ExprEqual(a, b);
}

// Whether a reordering may move the node's own links: a node of the caller's
// plain tree, neither shared nor a link.
bool Movable(const ExprNode* node) { return !ExprIsShared(node) && (ExprSlotOf(node).Marks & ExprMarkLink) == 0; }

double Fold(const ExprNode* node) {
  if (Movable(node) || ExprSlotOf(node).Size <= FoldWalkLimit) return ExprEval(node);
  const ExprTree shared = ExprShareTree(node);  // a link, shared for the program
  const ExprNode* root = shared.get();
  ExprProgram program;
  ExprCompile(&program, &root, 1);
  return ExprRun(program, nullptr);
}

ExprTree Number(double value) { return ExprShareNumber(value); }
ExprTree Over(std::int16_t code, ExprTree left, ExprTree right) {
  return ExprShare(code, 0.0, std::move(left), std::move(right));
}

// The links one node's reordering made, released when its simplification ends.
struct Links {
  ExprNode* newest = nullptr;
  Links() = default;
  Links(const Links&) = delete;
  Links& operator=(const Links&) = delete;
  ~Links() { ExprFreeLinks(newest); }
  ExprNode* New(std::int16_t code, ExprNode* left, ExprNode* right) {
    return newest = ExprNewLink(code, left, right, newest);
  }
};

// What a node is made of: its code, value and operands.
struct Shape {
  std::int16_t Code;
  double Value;
  ExprNode* Left;
  ExprNode* Right;
};

// a op (p op q) becomes q op (a op p); then (p op q) op c becomes (q op c) op p.
// In a plain tree only links move, and the slots of the inner nodes that took
// new operands are brought up to date; where a node to change is shared (or
// a link), the inner node is a link over the same operands, which the pass
// simplifies like any node and never keeps. Returns the reordered node's shape.
Shape Reorder(ExprNode* node, Links& links) {
  const std::int16_t code = node->Code;
  Shape shape{code, node->Value, node->Left, node->Right};
  bool inPlace = Movable(node);
  if (ExprNode* b = shape.Right; b != nullptr && b->Code == code) {
    ExprNode* a = shape.Left;
    ExprNode* p = b->Left;
    ExprNode* q = b->Right;
    if (inPlace && Movable(b)) {
      node->Left = q;
      b->Left = a;
      b->Right = p;
      ExprUpdateSlot(b);
      shape.Left = q;
    } else {
      shape.Left = q;
      shape.Right = links.New(code, a, p);
      inPlace = false;
    }
  }
  if (ExprNode* a = shape.Left; a != nullptr && a->Code == code) {
    ExprNode* p = a->Left;
    ExprNode* q = a->Right;
    ExprNode* c = shape.Right;
    if (inPlace && Movable(a)) {
      node->Right = p;
      a->Left = q;
      a->Right = c;
      ExprUpdateSlot(a);
      shape.Right = p;
    } else {
      shape.Left = links.New(code, q, c);
      shape.Right = p;
    }
  }
  return shape;
}

std::size_t simplifyDepth = 0;  // of the walk of Simplify (ExprDepthGuard)

// S(node) in a pass that raises changed when a rewrite fires.
inline ExprTree Simplify(ExprNode* node, ExprMemo& memo, bool& changed);

// S of the new tree S(first) code S(second), simplified in this order.
ExprTree Rebuilt(std::int16_t code, ExprNode* first, ExprNode* second, ExprMemo& memo, bool& changed) {
  ExprTree left = Simplify(first, memo, changed);
  ExprTree right = Simplify(second, memo, changed);
  ExprTree built = Over(code, std::move(left), std::move(right));
  return Simplify(built.get(), memo, changed);
}

// The rewrite that fires for a node of the shape, into out; false when none does.
bool Rewrite(const Shape& node, ExprMemo& memo, bool& changed, ExprTree& out) {
  ExprNode* a = node.Left;
  ExprNode* b = node.Right;
  auto s = [&](ExprNode* operand) { return Simplify(operand, memo, changed); };
  switch (node.Code) {
    case OpPlus:
      if (IsNumber(b, 0)) return out = s(a), true;
      if (IsNumber(a, 0)) return out = s(b), true;
      if (Equal(a, b)) return out = Over(OpMult, s(b), Number(2)), true;
      if (IsNegation(b)) return out = Rebuilt(OpMinus, a, b->Right, memo, changed), true;
      if (IsNegation(a)) return out = Rebuilt(OpMinus, b, a->Right, memo, changed), true;
      return false;
    case OpMinus:
      if (IsNumber(b, 0)) return out = s(a), true;
      if (IsNumber(a, 0)) return out = Over(OpNegate, nullptr, s(b)), true;
      if (Equal(a, b)) return out = Number(0), true;
      if (IsNegation(b)) return out = Rebuilt(OpPlus, a, b->Right, memo, changed), true;
      return false;
    case OpMult:
      if (IsNumber(b, 1)) return out = s(a), true;
      if (IsNumber(b, 0)) return out = Number(0), true;
      if (IsNumber(a, 1)) return out = s(b), true;
      if (IsNumber(a, 0)) return out = Number(0), true;
      if (Equal(a, b)) return out = Over(OpSqr, nullptr, s(b)), true;
      return false;
    case OpDiv:
      if (IsNumber(b, 1)) return out = s(a), true;
      if (IsNumber(a, 0)) return out = Number(0), true;
      if (Equal(a, b)) return out = Number(1), true;
      return false;
    case OpPower:
      if (IsNumber(b, 0)) return out = Number(1), true;
      if (IsNumber(b, 1)) return out = s(a), true;
      return false;
    case OpNegate:
      if (IsNegation(b)) return out = s(b->Right), true;
      return false;
    default:
      return false;
  }
}

// S(node) without the memo.
ExprTree Compute(ExprNode* node, ExprMemo& memo, bool& changed) {
  if (IsLeaf(node)) return ExprShare(node->Code, node->Value, nullptr, nullptr);
  if (node->Code != OpNumber && !ExprHoldsParam(node)) {
    const double value = Fold(node);
    changed = true;
    return Number(value);
  }
  Links links;
  const Shape shape = node->Code == OpPlus || node->Code == OpMult
                          ? Reorder(node, links)
                          : Shape{node->Code, node->Value, node->Left, node->Right};
  if (ExprTree out; HasRewrites(shape.Code) && Rewrite(shape, memo, changed, out)) {
    changed = true;
    return out;
  }
  // A node of the same code over the simplified operands.
  const bool leafCode = shape.Code == OpNumber || shape.Code == OpParameter;
  ExprTree right = Simplify(shape.Right, memo, changed);
  ExprTree left = Simplify(shape.Left, memo, changed);
  return ExprShare(shape.Code, leafCode ? shape.Value : 0.0, std::move(left), std::move(right));
}

// S(node) of a node that is plain, or shared and neither settled nor known.
ExprTree Visit(ExprNode* node, ExprMemo& memo, bool& changed) {
  const ExprDepthGuard level(simplifyDepth);
  const bool shared = ExprIsShared(node);
  ExprSlot& slot = ExprSlotOf(node);
  // A node held by one link alone is met once in a pass: it needs no memo.
  const bool once = slot.Refs == 1;
  bool fired = false;
  ExprTree result = Compute(node, memo, shared ? fired : changed);  // one call, so that it is made inline
  if (!shared) return result;
  if (result.get() == node && !fired) {
    slot.Marks = ExprMarkSettled;  // for good: the node never changes
    return result;
  }
  changed = changed || fired;
  if (once) return result;
  memo.Store(node, ExprHold(result.get()));
  slot.Marks = fired ? ExprMarkChanged : 0;
  return result;
}

// Most nodes a pass meets are settled or known: those are answered here, at
// the cost of the level a visit would take.
inline ExprTree Simplify(ExprNode* node, ExprMemo& memo, bool& changed) {
  if (node == nullptr) return nullptr;
  if (ExprIsShared(node)) {
    const ExprSlot& slot = ExprSlotOf(node);
    const bool settled = (slot.Marks & ExprMarkSettled) != 0;
    if (settled || slot.Memo != nullptr) {
      ExprCheckDepth(simplifyDepth);  // as a visit would
      if (settled) return ExprHold(node);
      changed = changed || (slot.Marks & ExprMarkChanged) != 0;
      return ExprHold(slot.Memo);
    }
  }
  return Visit(node, memo, changed);
}

}  // namespace

ExprTree ExprSimplifyShared(const ExprNode* tree, ExprMemo& memo, bool& changed) {
  MachineCheck(tree == nullptr || ExprIsShared(tree));
  return Simplify(const_cast<ExprNode*>(tree), memo, changed);
}

ExprNode* ExprSimplify(ExprNode* tree, bool* changed) {
  bool local = false;
  ExprMarkSlots(tree);
  ExprMemo memo;
  try {
    return Simplify(tree, memo, changed != nullptr ? *changed : local).release();
  } catch (const ExprTooDeep&) {
    return nullptr;
  }
}
