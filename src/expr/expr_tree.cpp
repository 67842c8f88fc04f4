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
// The sanitizer's poisoning macros do nothing outside sanitizer builds; a
// compiler without the header (mingw-w64's) has no sanitizer to tell.
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

#include <memory>
#include <utility>

#include "expr/expr.h"
#include "expr/expr_owned.h"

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

ExprSlot* TakeSlot() {
  if (ExprSlot* slot = pool.FreeList) {
    ASAN_UNPOISON_MEMORY_REGION(slot, sizeof *slot);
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

// A node over operands already built, its slot filled in from theirs.
ExprTree MakeNode(std::int16_t code, double value, ExprTree left, ExprTree right) {
  ExprTree node(ExprNewNode());
  node->Code = code;
  node->Value = value;
  node->Left = left.release();
  node->Right = right.release();
  ExprUpdateSlot(node.get());
  return node;
}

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
  ASAN_POISON_MEMORY_REGION(slot, sizeof *slot);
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

ExprTree ExprMakeLeaf(std::int16_t code, double value) { return MakeNode(code, value, nullptr, nullptr); }

ExprTree ExprMakeNumber(double value) { return ExprMakeLeaf(OpNumber, value); }

ExprTree ExprMakeUnary(std::int16_t code, ExprTree right) { return MakeNode(code, 0.0, nullptr, std::move(right)); }

ExprTree ExprMakeBinary(std::int16_t code, ExprTree left, ExprTree right) {
  return MakeNode(code, 0.0, std::move(left), std::move(right));
}

ExprTree ExprCopyOwned(const ExprNode* tree) {
  if (tree == nullptr) return nullptr;
  ExprTree right = ExprCopyOwned(tree->Right);
  ExprTree left = ExprIsFunction(tree->Code) ? nullptr : ExprCopyOwned(tree->Left);
  return MakeNode(tree->Code, tree->Code == OpNumber || tree->Code == OpParameter ? tree->Value : 0.0, std::move(left),
                  std::move(right));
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
      if (ExprIsFunction(a->Code) || a->Code == OpNegate) return ExprEqual(a->Right, b->Right);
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
