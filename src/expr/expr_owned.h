// Trees inside the engine: builders of owned trees (ExprTree, expr.h) and
// what the engine keeps beside each node.
//
// Every node lives in a slot of the engine's node pool (expr_tree.cpp), beside
// what the engine keeps about its subtree.
//
// Offers: ExprMakeLeaf, ExprMakeNumber, ExprMakeUnary,
// ExprMakeBinary, ExprCopyOwned, ExprNodeCount, ExprSlot, ExprSlotOf,
// ExprUpdateSlot, ExprMarkSlots, ExprSimplifyPass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "expr/expr.h"

ExprTree ExprMakeLeaf(std::int16_t code, double value);
ExprTree ExprMakeNumber(double value);
// A function or negation over its operand.
ExprTree ExprMakeUnary(std::int16_t code, ExprTree right);
// left op right.
ExprTree ExprMakeBinary(std::int16_t code, ExprTree left, ExprTree right);
ExprTree ExprCopyOwned(const ExprNode* tree);

// The number of nodes of a tree.
std::size_t ExprNodeCount(const ExprNode* tree);

// A node and what the engine keeps about its subtree: whether it holds a
// parameter, the number of nodes that ExprEqual compares in it (trees it finds
// equal have the same), and whether the last in-place simplifier pass over it
// found nothing to do. The builders above and ExprCopyOwned fill in UsesParam
// and Size from the operands they are given; a tree linked by hand (the
// parser's) gets them from ExprMarkSlots. Settled is false for every node
// built, and only ExprSimplifyPass sets it.
struct ExprSlot {
  ExprNode Node;  // first, so that a node's address is its slot's
  bool UsesParam;
  bool Settled;
  std::uint32_t Size;
};

// The slot of a node made by ExprNewNode, as every node is.
inline ExprSlot& ExprSlotOf(ExprNode* node) { return *reinterpret_cast<ExprSlot*>(node); }
inline const ExprSlot& ExprSlotOf(const ExprNode* node) { return *reinterpret_cast<const ExprSlot*>(node); }

// UsesParam and Size of a node from its code and its operands' slots. A leaf
// counts itself alone, a function or negation its operand, as ExprEqual does.
inline void ExprUpdateSlot(ExprNode* node) {
  const ExprSlot* right = node->Right != nullptr ? &ExprSlotOf(node->Right) : nullptr;
  const ExprSlot* left = node->Left != nullptr ? &ExprSlotOf(node->Left) : nullptr;
  ExprSlot& slot = ExprSlotOf(node);
  slot.UsesParam = node->Code == OpParameter || (right != nullptr && right->UsesParam) || (left != nullptr && left->UsesParam);
  if (node->Code == OpNumber || node->Code == OpParameter) {
    slot.Size = 1;
  } else {
    const bool unary = ExprIsFunction(node->Code) || node->Code == OpNegate;
    slot.Size = 1 + (right != nullptr ? right->Size : 0) + (left != nullptr && !unary ? left->Size : 0);
  }
}

// UsesParam and Size of every node of a tree, whatever they held before.
void ExprMarkSlots(ExprNode* tree);

// One simplifier pass that rewrites the tree in place: the tree ExprSimplify
// would build, without a copy. The tree's slots must be current (a tree made
// by the engine's builders, or one given to ExprMarkSlots), and it must not
// have been changed by hand since an earlier pass. Sets changed when a
// rewrite fired, and moved to whether a reordering moved a link; a pass that
// does neither leaves the tree as it was, so every further pass would too.
// When a fold throws, the tree is released.
void ExprSimplifyPass(ExprTree& tree, bool& changed, bool& moved);
