// Trees inside the engine: builders of owned trees (ExprTree, expr.h), the
// table of shared nodes, and what the engine keeps beside each node.
//
// A node is plain or shared. A plain node (the parser's, the builders', a
// copy's) has one owner, a link or a holder, who may change it. A shared node
// is one of the node table (expr_tree.cpp): equal subtrees are one node there,
// made once (by ExprShare) and never changed; every link and every holder
// counts as a reference, and ExprFree drops one. All operands of a shared
// node are shared. The differentiator and the simplifier build only shared
// nodes and work once per distinct node; their results are shared trees.
//
// Offers: ExprMakeLeaf, ExprMakeNumber, ExprMakeUnary, ExprMakeBinary,
// ExprCopyOwned, ExprNodeCount, ExprDistinctNodes, ExprSlot, ExprSlotOf,
// ExprIsShared, ExprHold, ExprShare, ExprNewLink, ExprFreeLinks, ExprShareTree, ExprShareNumber,
// ExprHoldsParam, ExprCanonical, ExprMemo, ExprSimplifyShared, ExprUpdateSlot, ExprMarkSlots,
// ExprNodesMade, ExprTooManyNodes, ExprWorkBound, ExprBound,
// ExprDepthLevels, ExprTooDeep, ExprCheckDepth, ExprDepthGuard, ExprFailNodeAllocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "expr/expr.h"
#include "machine/base/check.h"  // MachineCheck: the engine's invariants are checked as the machine's

ExprTree ExprMakeLeaf(std::int16_t code, double value);
ExprTree ExprMakeNumber(double value);
// A function or negation over its operand.
ExprTree ExprMakeUnary(std::int16_t code, ExprTree right);
// left op right.
ExprTree ExprMakeBinary(std::int16_t code, ExprTree left, ExprTree right);
// A copy: plain nodes copied, shared ones held once more.
ExprTree ExprCopyOwned(const ExprNode* tree);

// The number of nodes of a tree as a tree (a shared node counted wherever it
// stands), at most SIZE_MAX; and the number of distinct nodes.
std::size_t ExprNodeCount(const ExprNode* tree);
std::size_t ExprDistinctNodes(const ExprNode* tree);

// A node and what the engine keeps about it. UsesParam and Size are those of
// its subtree: whether it holds a parameter, the number of nodes that ExprEqual
// compares in it (trees it finds equal have the same; at most UINT32_MAX).
// UsesParam is Params != 0.
// The builders and the node table fill them in from the operands; a tree
// linked by hand (the parser's) gets them from ExprMarkSlots. The rest is the
// node table's: a shared node's canonical form (commutative operands in a
// fixed order: equal trees have the same one), whether ExprEqual finds it
// equal to nothing (it holds a NaN, or a code without an operator), and what
// one walk found for it (an ExprMemo's). One cache line.
struct alignas(64) ExprSlot {
  ExprNode Node;  // first, so that a node's address is its slot's
  std::uint32_t Refs;
  std::uint32_t Size;
  std::uint32_t Params;  // the letters it holds: bit n for letter n, bit 26 for any other parameter number
  bool Shared;
  bool Incomparable;
  // Of a shared node: ExprMarkChanged, a rewrite fired in forming its simplified
  // form; ExprMarkSettled, a pass gives the node back. Of a plain one: ExprMarkLink (ExprNewLink).
  std::uint8_t Marks;
  ExprNode* Canon;  // held, unless the node is its own; of a link, the link made before it
  // Held while one walk runs: the derivative while the raw derivative is
  // formed, the simplified form while a simplifier pass runs (never both).
  ExprNode* Memo;
};
static_assert(sizeof(ExprSlot) == 64);

constexpr std::uint8_t ExprMarkChanged = 1, ExprMarkSettled = 2, ExprMarkLink = 4;

// The slot of a node made by ExprNewNode, as every node is.
inline ExprSlot& ExprSlotOf(ExprNode* node) { return *reinterpret_cast<ExprSlot*>(node); }
inline const ExprSlot& ExprSlotOf(const ExprNode* node) { return *reinterpret_cast<const ExprSlot*>(node); }

inline bool ExprIsShared(const ExprNode* node) { return node != nullptr && ExprSlotOf(node).Shared; }
inline bool ExprHoldsParam(const ExprNode* node) { return ExprSlotOf(node).Params != 0; }

// One more reference to a shared node (null stays null).
inline ExprTree ExprHold(const ExprNode* node) {
  if (node == nullptr) return nullptr;
  ExprNode* held = const_cast<ExprNode*>(node);
  MachineCheck(ExprIsShared(held));
  ++ExprSlotOf(held).Refs;
  return ExprTree(held);
}

// The shared node code(left, right) with the value (kept for numbers and
// parameters only), taking over the references given: the one made before, or
// a new one. A function keeps no Left.
ExprTree ExprShare(std::int16_t code, double value, ExprTree left, ExprTree right);
inline ExprTree ExprShareNumber(double value) { return ExprShare(OpNumber, value, nullptr, nullptr); }
// The shared tree equal to tree, node for node: shared nodes held, plain ones
// found or made in the table.
ExprTree ExprShareTree(const ExprNode* tree);

// A link of a simplifier pass's reordering: a plain node over operands it
// borrows (shared nodes, a caller's plain ones, other links), chained to the
// link made before it (older, or null). It never joins a tree: ExprFreeLinks
// releases a chain, link by link, and leaves the operands alone.
ExprNode* ExprNewLink(std::int16_t code, ExprNode* left, ExprNode* right, ExprNode* older);
void ExprFreeLinks(ExprNode* newest);

// UsesParam and Size of a node from its code and its operands' slots. A leaf
// counts itself alone, a function or negation its operand, as ExprEqual does.
void ExprUpdateSlot(ExprNode* node);

// UsesParam and Size of every plain node of a tree, whatever they held before.
void ExprMarkSlots(ExprNode* tree);

// The canonical form of a shared node (see ExprSlot), made when first asked for.
const ExprNode* ExprCanonical(const ExprNode* node);

// The memo of one walk (the raw derivative, or one simplifier pass): the
// shared nodes whose Memo it set, each held until the memo is dropped, which
// releases those and clears them.
struct ExprMemo {
  std::vector<ExprNode*> Nodes;
  ExprMemo() = default;
  ExprMemo(const ExprMemo&) = delete;
  ExprMemo& operator=(const ExprMemo&) = delete;
  ~ExprMemo();
  // Stores result into node's Memo (empty before).
  void Store(ExprNode* node, ExprTree result);
};

// One simplifier pass over a shared tree: the tree ExprSimplify would give.
// Raises changed when a rewrite fired.
ExprTree ExprSimplifyShared(const ExprNode* tree, ExprMemo& memo, bool& changed);

// The number of node allocations (links included) since the start of the process.
std::size_t ExprNodesMade();

// The bound on the work of one derivative (DerivWorkLimit, expr.h), in
// eighths of a node: while ExprBound points to one, each node allocation
// (links included) adds WorkScale to Work, and WorkScale more for every
// DerivWorkLiveStep nodes alive above Cheap; the allocation that would take
// Work past WorkLimit, or that finds LiveCeiling nodes alive, fails with
// ExprTooManyNodes instead. (Cheap and LiveCeiling count all nodes alive: the
// derivative's own above those alive when it started.)
struct ExprTooManyNodes {};
struct ExprWorkBound {
  static constexpr std::size_t WorkScale = 8;
  std::size_t Work;
  std::size_t WorkLimit;
  std::size_t Cheap;        // below LiveCeiling
  std::size_t LiveCeiling;
};
extern ExprWorkBound* ExprBound;

// The depth limit (ExprDepthLimit, expr.h), read at every level of a walk.
extern std::size_t ExprDepthLevels;

// One more level of a recursive walk, whose depth the walk keeps in depth:
// throws ExprTooDeep when that passes ExprDepthLimit (expr.h); one level less
// when the guard goes. ExprCheckDepth throws as the guard would, for a walk
// that answers without the level.
struct ExprTooDeep {};
inline void ExprCheckDepth(std::size_t depth) {
  if (ExprDepthLevels != 0 && depth >= ExprDepthLevels) throw ExprTooDeep{};
}
struct ExprDepthGuard {
  std::size_t& depth;
  explicit ExprDepthGuard(std::size_t& walkDepth) : depth(walkDepth) {
    ExprCheckDepth(depth);
    ++depth;
  }
  ExprDepthGuard(const ExprDepthGuard&) = delete;
  ExprDepthGuard& operator=(const ExprDepthGuard&) = delete;
  ~ExprDepthGuard() { --depth; }
};

#ifdef LUMAPLOT_EXPR_TEST_HOOKS
// For tests: the n-th node allocation from now fails with std::bad_alloc, as
// when memory ends (0: none fails).
void ExprFailNodeAllocation(std::size_t n);
// For tests: the slots of the pool handed out since the start, for nodes and links.
std::size_t ExprSlotsTaken();
// For tests: the nodes alive at once that a derivative may hold in place of
// DerivLiveLimit (0: that); and the work the last derivative took, in the
// units of the work limit (expr.h).
extern std::size_t ExprDeriveLiveLimit;
extern std::size_t ExprLastDeriveWork;
#endif
