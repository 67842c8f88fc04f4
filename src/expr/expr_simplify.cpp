// The simplifier: one pass over a tree that folds constant subtrees, removes
// neutral and absorbing elements, merges equal operands, moves negations, and
// reorders sums and products so that constants meet in later passes.
//
// One pass serves two kinds of input. ExprSimplify reads the caller's tree
// (reordering it in place) and builds its result of new nodes. The
// differentiator's passes own their input, which they would release anyway, so
// they rewrite it in place: a node that no rewrite removes is kept with its
// simplified operands, and only what a rewrite removes is released. Both visit
// the same nodes in the same order and give the same tree.
//
// Each step writes its result through a link: the link that holds the node
// (in place), or a link of the result under construction (copy). Every node is
// linked into a tree held by the pass's root at every moment, so a math error
// thrown from a fold releases everything through that root alone.
//
// What a pass does to a subtree depends on that subtree alone. So a subtree in
// which an in-place pass found nothing to do (no fold, rewrite or reordering)
// is marked settled, and later passes leave it as it is without a visit, until
// a reordering above it gives one of its nodes new operands. The differentiator's
// later passes mostly only move a few links, and visit little else.
//
// Offers: ExprSimplify, ExprSimplifyPass.
#include <utility>

#include "expr/expr.h"
#include "expr/expr_owned.h"

namespace {

bool IsNumber(const ExprNode* node, double value) {
  return node != nullptr && node->Code == OpNumber && node->Value == value;
}

bool IsNegation(const ExprNode* node) { return node != nullptr && node->Code == OpNegate; }

// ExprEqual, with operands of different codes or sizes (most) told apart here.
bool Equal(const ExprNode* a, const ExprNode* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->Code == b->Code && ExprSlotOf(a).Size == ExprSlotOf(b).Size && ExprEqual(a, b);
}

// a op (p op q) becomes q op (a op p); then (p op q) op c becomes (q op c) op p.
// Only links move: the nodes stay those of the caller's tree, and the slots of
// the inner nodes that took new operands are brought up to date.
// Returns whether a link moved.
bool Reorder(ExprNode* node) {
  bool moved = false;
  ExprNode* b = node->Right;
  if (b != nullptr && b->Code == node->Code) {
    ExprNode* a = node->Left;
    ExprNode* p = b->Left;
    ExprNode* q = b->Right;
    node->Left = q;
    b->Left = a;
    b->Right = p;
    ExprUpdateSlot(b);
    ExprSlotOf(b).Settled = false;
    moved = true;
  }
  ExprNode* a = node->Left;
  if (a != nullptr && a->Code == node->Code) {
    ExprNode* p = a->Left;
    ExprNode* q = a->Right;
    ExprNode* c = node->Right;
    node->Right = p;
    a->Left = q;
    a->Right = c;
    ExprUpdateSlot(a);
    ExprSlotOf(a).Settled = false;
    moved = true;
  }
  return moved;
}

// What one pass did besides building its result: whether a rewrite fired (the
// caller's changed flag), whether a reordering moved a link, and a count of
// both, folds included, by which a visit sees whether anything happened in it.
struct PassMarks {
  bool& changed;
  bool moved;
  unsigned long events;
};

// The link at the top of a pass, released if the pass is abandoned.
struct PassRoot {
  ExprNode* Link = nullptr;
  PassRoot() = default;
  PassRoot(const PassRoot&) = delete;
  PassRoot& operator=(const PassRoot&) = delete;
  ~PassRoot() { ExprFree(Link); }
  ExprNode* Release() { return std::exchange(Link, nullptr); }
};

bool IsLeaf(const ExprNode* node) {
  return (node->Code == OpNumber || node->Code == OpParameter) && node->Right == nullptr && node->Left == nullptr;
}

// Whether a node of this code has rewrites.
bool HasRewrites(std::int16_t code) {
  return (code >= OpPlus && code <= OpDiv) || code == OpPower || code == OpNegate;
}

ExprNode* NewLeaf(std::int16_t code, double value) { return ExprMakeLeaf(code, value).release(); }

// S(node), written to out. InPlace: out is the link that holds node, and the
// result takes its place. Otherwise out is an empty link of the result, and
// node's tree is only read (and reordered).
template <bool InPlace>
void Simplify(ExprNode* node, ExprNode*& out, PassMarks& marks);

// S of an operand: in place, a leaf (half of every tree) and a settled
// subtree stay as they are.
template <bool InPlace>
void Operand(ExprNode* node, ExprNode*& out, PassMarks& marks) {
  if constexpr (InPlace) {
    if (node == nullptr || IsLeaf(node) || ExprSlotOf(node).Settled) return;
  }
  Simplify<InPlace>(node, out, marks);
}

// The results of the rewrites. Each returns true, for "a rewrite fired".

// A number.
template <bool InPlace>
bool ResultNumber(ExprNode* node, ExprNode*& out, double value) {
  ExprNode* number = NewLeaf(OpNumber, value);
  if constexpr (InPlace) ExprFree(node);
  out = number;
  return true;
}

// S of the operand at link, a link inside node's tree.
template <bool InPlace>
bool ResultOperand(ExprNode* node, ExprNode*& link, ExprNode*& out, PassMarks& marks) {
  if constexpr (InPlace) {
    ExprNode* operand = std::exchange(link, nullptr);
    ExprFree(node);
    out = operand;
    Operand<true>(operand, out, marks);
  } else {
    Simplify<false>(link, out, marks);
  }
  return true;
}

// A new node of the code over S of the operand at link, held in its Right
// (a function or negation) or, with times two, in its Left beside the number 2.
template <bool InPlace>
bool ResultOver(ExprNode* node, std::int16_t code, ExprNode*& link, ExprNode*& out, PassMarks& marks,
                bool timesTwo = false) {
  ExprNode* over = NewLeaf(code, 0.0);
  ExprNode*& side = timesTwo ? over->Left : over->Right;
  if constexpr (InPlace) {
    side = std::exchange(link, nullptr);
    ExprFree(node);
    out = over;
    Operand<true>(side, side, marks);
  } else {
    out = over;
    Simplify<false>(link, side, marks);
  }
  if (timesTwo) over->Right = NewLeaf(OpNumber, 2);
  ExprUpdateSlot(over);
  return true;
}

// S of the new tree S(first) code S(second), first and second links inside
// node's tree, simplified in this order.
template <bool InPlace>
bool ResultRebuilt(ExprNode* node, std::int16_t code, ExprNode*& first, ExprNode*& second, ExprNode*& out,
                   PassMarks& marks) {
  ExprTree built(NewLeaf(code, 0.0));
  if constexpr (InPlace) {
    Operand<true>(first, first, marks);
    Operand<true>(second, second, marks);
    built->Left = std::exchange(first, nullptr);
    built->Right = std::exchange(second, nullptr);
    ExprFree(node);
  } else {
    Simplify<false>(first, built->Left, marks);
    Simplify<false>(second, built->Right, marks);
  }
  ExprUpdateSlot(built.get());
  out = built.release();
  // The built tree belongs to the pass: it is simplified in place.
  Simplify<true>(out, out, marks);
  return true;
}

// The rewrite that fires for the node, written to out; false when none does.
template <bool InPlace>
bool Rewrite(ExprNode* node, ExprNode*& out, PassMarks& marks) {
  ExprNode* a = node->Left;
  ExprNode* b = node->Right;
  switch (node->Code) {
    case OpPlus:
      if (IsNumber(b, 0)) return ResultOperand<InPlace>(node, node->Left, out, marks);
      if (IsNumber(a, 0)) return ResultOperand<InPlace>(node, node->Right, out, marks);
      if (Equal(a, b)) return ResultOver<InPlace>(node, OpMult, node->Right, out, marks, true);
      if (IsNegation(b)) return ResultRebuilt<InPlace>(node, OpMinus, node->Left, b->Right, out, marks);
      if (IsNegation(a)) return ResultRebuilt<InPlace>(node, OpMinus, node->Right, a->Right, out, marks);
      return false;
    case OpMinus:
      if (IsNumber(b, 0)) return ResultOperand<InPlace>(node, node->Left, out, marks);
      if (IsNumber(a, 0)) return ResultOver<InPlace>(node, OpNegate, node->Right, out, marks);
      if (Equal(a, b)) return ResultNumber<InPlace>(node, out, 0);
      if (IsNegation(b)) return ResultRebuilt<InPlace>(node, OpPlus, node->Left, b->Right, out, marks);
      return false;
    case OpMult:
      if (IsNumber(b, 1)) return ResultOperand<InPlace>(node, node->Left, out, marks);
      if (IsNumber(b, 0)) return ResultNumber<InPlace>(node, out, 0);
      if (IsNumber(a, 1)) return ResultOperand<InPlace>(node, node->Right, out, marks);
      if (IsNumber(a, 0)) return ResultNumber<InPlace>(node, out, 0);
      if (Equal(a, b)) return ResultOver<InPlace>(node, OpSqr, node->Right, out, marks);
      return false;
    case OpDiv:
      if (IsNumber(b, 1)) return ResultOperand<InPlace>(node, node->Left, out, marks);
      if (IsNumber(a, 0)) return ResultNumber<InPlace>(node, out, 0);
      if (Equal(a, b)) return ResultNumber<InPlace>(node, out, 1);
      return false;
    case OpPower:
      if (IsNumber(b, 0)) return ResultNumber<InPlace>(node, out, 1);
      if (IsNumber(b, 1)) return ResultOperand<InPlace>(node, node->Left, out, marks);
      return false;
    case OpNegate:
      if (IsNegation(b)) return ResultOperand<InPlace>(node, b->Right, out, marks);
      return false;
    default:
      return false;
  }
}

template <bool InPlace>
void Simplify(ExprNode* node, ExprNode*& out, PassMarks& marks) {
  if (node == nullptr) return;
  if (IsLeaf(node)) {
    if constexpr (!InPlace) out = NewLeaf(node->Code, node->Value);
    return;
  }
  if (node->Code != OpNumber && !ExprSlotOf(node).UsesParam) {
    const double value = ExprEval(node);
    marks.changed = true;
    ++marks.events;
    ResultNumber<InPlace>(node, out, value);
    return;
  }
  const unsigned long eventsBefore = marks.events;
  if ((node->Code == OpPlus || node->Code == OpMult) && Reorder(node)) {
    marks.moved = true;
    ++marks.events;
  }
  if (HasRewrites(node->Code) && Rewrite<InPlace>(node, out, marks)) {
    marks.changed = true;
    ++marks.events;
    return;
  }
  // The node itself, or a new one, with the same code and simplified operands.
  const bool leafCode = node->Code == OpNumber || node->Code == OpParameter;
  ExprNode* kept = node;
  if constexpr (InPlace) {
    if (!leafCode) node->Value = 0.0;
  } else {
    kept = NewLeaf(node->Code, leafCode ? node->Value : 0.0);
    out = kept;
  }
  Operand<InPlace>(node->Right, kept->Right, marks);
  Operand<InPlace>(node->Left, kept->Left, marks);
  ExprUpdateSlot(kept);
  if constexpr (InPlace) ExprSlotOf(kept).Settled = marks.events == eventsBefore;
}

}  // namespace

void ExprSimplifyPass(ExprTree& tree, bool& changed, bool& moved) {
  PassMarks marks{changed, false, 0};
  PassRoot root;
  root.Link = tree.release();
  Simplify<true>(root.Link, root.Link, marks);
  tree.reset(root.Release());
  moved = marks.moved;
}

ExprNode* ExprSimplify(ExprNode* tree, bool* changed) {
  bool local = false;
  PassMarks marks{changed != nullptr ? *changed : local, false, 0};
  ExprMarkSlots(tree);
  PassRoot root;
  Simplify<false>(tree, root.Link, marks);
  return root.Release();
}
