// Expression trees: node allocation and release, copy, structural equality,
// parameter search, and the parameter values the evaluator reads.
//
// Nodes come from a pool: blocks of slots carved in order, and released slots
// kept on a free list for the next node. The differentiator and simplifier
// build and release whole trees at every pass, so a node costs a few
// instructions instead of a trip through the general allocator. The blocks are
// kept for the life of the process; in sanitizer builds a released slot is
// poisoned until it is handed out again, so a use after release is still caught.
//
// Offers: ParamValues, ExprNewNode, ExprFreeNode, ExprFree, ExprCopy,
// ExprEqual, ExprUsesParam, ExprLiveNodes, and the owned-tree
// builders and slot information of expr_owned.h.
#include <memory>

#include "expr/expr.h"
#include "expr/expr_owned.h"

#if defined(__SANITIZE_ADDRESS__)
#define LUMAPLOT_POISON_SLOTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMAPLOT_POISON_SLOTS 1
#endif
#endif
#ifdef LUMAPLOT_POISON_SLOTS
#include <sanitizer/asan_interface.h>
#endif

double ParamValues[26] = {};

namespace {

constexpr std::size_t SlotsPerBlock = 2048;

// A block of slots, and the block carved before it.
struct PoolBlock {
  std::unique_ptr<PoolBlock> Older;
  ExprSlot Slots[SlotsPerBlock];
};

// The pool. Trivially destructible and never torn down, so that a tree
// released during the end of the process (by any static holder) still finds it.
struct NodePool {
  PoolBlock* Newest;     // owns the chain of older blocks
  std::size_t Carved;    // slots of Newest handed out in order so far
  ExprSlot* FreeList;    // released slots, linked through Node.Right
};
constinit NodePool pool{nullptr, SlotsPerBlock, nullptr};

std::size_t liveNodes = 0;

void Poison(ExprSlot* slot) {
#ifdef LUMAPLOT_POISON_SLOTS
  ASAN_POISON_MEMORY_REGION(slot, sizeof *slot);
#else
  (void)slot;
#endif
}

void Unpoison(ExprSlot* slot) {
#ifdef LUMAPLOT_POISON_SLOTS
  ASAN_UNPOISON_MEMORY_REGION(slot, sizeof *slot);
#else
  (void)slot;
#endif
}

ExprSlot* TakeSlot() {
  if (ExprSlot* slot = pool.FreeList) {
    Unpoison(slot);
    pool.FreeList = reinterpret_cast<ExprSlot*>(slot->Node.Right);
    return slot;
  }
  if (pool.Carved == SlotsPerBlock) {
    auto block = std::make_unique<PoolBlock>();
    block->Older.reset(pool.Newest);
    pool.Newest = block.release();
    pool.Carved = 0;
  }
  return &pool.Newest->Slots[pool.Carved++];
}

bool IsFunction(std::int16_t code) { return code >= OpAbs && code <= OpTan; }

}  // namespace

ExprNode* ExprNewNode() {
  ExprSlot* slot = TakeSlot();
  *slot = ExprSlot{{nullptr, nullptr, 0, 0.0}, false, false, 1};
  ++liveNodes;
  return &slot->Node;
}

void ExprFreeNode(ExprNode* node) {
  if (node == nullptr) return;
  --liveNodes;
  ExprSlot* slot = &ExprSlotOf(node);
  slot->Node.Right = reinterpret_cast<ExprNode*>(pool.FreeList);
  pool.FreeList = slot;
  Poison(slot);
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
  ExprUpdateSlot(node.get());
  return node;
}

ExprTree ExprMakeNumber(double value) { return ExprMakeLeaf(OpNumber, value); }

ExprTree ExprMakeUnary(std::int16_t code, ExprTree right) {
  ExprTree node = ExprMakeLeaf(code, 0.0);
  node->Right = right.release();
  ExprUpdateSlot(node.get());
  return node;
}

ExprTree ExprMakeBinary(std::int16_t code, ExprTree left, ExprTree right) {
  ExprTree node = ExprMakeLeaf(code, 0.0);
  node->Left = left.release();
  node->Right = right.release();
  ExprUpdateSlot(node.get());
  return node;
}

ExprTree ExprCopyOwned(const ExprNode* tree) {
  if (tree == nullptr) return nullptr;
  ExprTree copy = ExprMakeLeaf(tree->Code, tree->Code == OpNumber || tree->Code == OpParameter ? tree->Value : 0.0);
  copy->Right = ExprCopyOwned(tree->Right).release();
  if (!IsFunction(tree->Code)) copy->Left = ExprCopyOwned(tree->Left).release();
  ExprUpdateSlot(copy.get());
  return copy;
}

void ExprMarkSlots(ExprNode* tree) {
  if (tree == nullptr) return;
  ExprMarkSlots(tree->Right);
  ExprMarkSlots(tree->Left);
  ExprUpdateSlot(tree);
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

std::size_t ExprNodeCount(const ExprNode* tree) {
  if (tree == nullptr) return 0;
  return 1 + ExprNodeCount(tree->Right) + ExprNodeCount(tree->Left);
}
