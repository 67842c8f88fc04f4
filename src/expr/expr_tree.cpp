// Expression trees: node allocation and release, the table of shared nodes,
// copy, structural equality, parameter search, and the parameter values the
// evaluator reads.
//
// Nodes come from a pool: blocks of slots carved in order, and released slots
// kept on a free list for the next node, so a node costs a few instructions
// instead of a trip through the general allocator. The blocks are kept for the
// life of the process; in sanitizer builds a released slot is poisoned until
// it is handed out again, so a use after release is still caught.
//
// The node table holds every shared node once, found by its code, value and
// operands (which are shared, so one pointer each stands for a whole subtree):
// open addressing with linear probing over a power-of-two array, at most half
// full, entries removed by shifting back the ones after them.
//
// Offers: ParamValues, ExprNewNode, ExprFreeNode, ExprFree, ExprCopy,
// ExprEqual, ExprUsesParam, ExprLiveNodes, the depth and work limits, and the
// owned-tree builders, the node table and the slot information of
// expr_owned.h.
// The sanitizer's poisoning macros do nothing outside sanitizer builds; a
// compiler without the header (mingw-w64's) has no sanitizer to tell.
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "expr/expr.h"
#include "expr/expr_owned.h"

double ParamValues[26] = {};
ExprWorkBound* ExprBound = nullptr;
std::size_t ExprDepthLevels = 0;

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
std::size_t madeNodes = 0;

#ifdef LUMAPLOT_EXPR_TEST_HOOKS
std::size_t failingAllocation = 0;  // counts down to the one that fails
std::size_t slotsTaken = 0;
#endif

ExprSlot* TakeSlot() {
#ifdef LUMAPLOT_EXPR_TEST_HOOKS
  if (failingAllocation != 0 && --failingAllocation == 0) throw std::bad_alloc();
#endif
  if (ExprWorkBound* bound = ExprBound) {
    std::size_t cost = ExprWorkBound::WorkScale;
    if (liveNodes > bound->Cheap) {
      if (liveNodes >= bound->LiveCeiling) throw ExprTooManyNodes{};
      cost += (liveNodes - bound->Cheap) / (DerivWorkLiveStep / ExprWorkBound::WorkScale);
    }
    if (cost > bound->WorkLimit - bound->Work) throw ExprTooManyNodes{};
    bound->Work += cost;
  }
#ifdef LUMAPLOT_EXPR_TEST_HOOKS
  ++slotsTaken;
#endif
  if (ExprSlot* slot = pool.FreeList) {
    ASAN_UNPOISON_MEMORY_REGION(slot, sizeof *slot);
    pool.FreeList = reinterpret_cast<ExprSlot*>(slot->Node.Right);
    __builtin_prefetch(pool.FreeList, 1);  // the next node's slot, long released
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

// A slot taken and filled with its first state: a node made, and alive.
ExprSlot* NewSlot(const ExprSlot& first) {
  ExprSlot* slot = TakeSlot();
  *slot = first;
  ++liveNodes;
  ++madeNodes;
  return slot;
}

bool IsUnary(std::int16_t code) { return ExprIsFunction(code) || code == OpNegate; }
bool IsLeafCode(std::int16_t code) { return code == OpNumber || code == OpParameter; }
bool IsCommutative(std::int16_t code) { return code == OpPlus || code == OpMult || code == OpMin || code == OpMax; }
// The codes whose nodes ExprEqual compares by their operands.
bool IsOperator(std::int16_t code) { return IsUnary(code) || (code >= OpPlus && code <= OpMax); }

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

void ReleaseSlot(ExprSlot* slot) {
  --liveNodes;
  slot->Node.Right = reinterpret_cast<ExprNode*>(pool.FreeList);
  pool.FreeList = slot;
  ASAN_POISON_MEMORY_REGION(slot, sizeof *slot);
}

// ---- the node table

std::uint64_t Bits(double v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

std::uint64_t KeyHash(std::int16_t code, double value, const ExprNode* left, const ExprNode* right) {
  std::uint64_t h = Bits(value) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(code) << 40;
  h ^= reinterpret_cast<std::uintptr_t>(left) * 0xC2B2AE3D27D4EB4Full;
  h ^= reinterpret_cast<std::uintptr_t>(right) * 0x165667B19E3779F9ull;
  return h ^ h >> 29 ^ h >> 47;
}

bool SameKey(const ExprNode* node, std::int16_t code, double value, const ExprNode* left, const ExprNode* right) {
  return node->Code == code && Bits(node->Value) == Bits(value) && node->Left == left && node->Right == right;
}

std::uint64_t SlotHash(const ExprNode* node) { return KeyHash(node->Code, node->Value, node->Left, node->Right); }

// An entry: empty (0), or a slot's address with the low HashBits bits of
// its key's hash beside it: six in the address's low bits (a slot is 64-byte
// aligned) and the rest in the sixteen high bits, which no address of a
// process uses. So a search looks into the slots of few other keys, and a
// table of at most 2^HashBits entries finds an entry's place without a look
// into its slot.
using Entry = std::uint64_t;
constexpr Entry EmptyEntry = 0;
constexpr Entry TagMask = alignof(ExprSlot) - 1;
constexpr int HashBits = 22;
constexpr int HighShift = 48;
constexpr std::uint64_t HashMask = (std::uint64_t{1} << HashBits) - 1;
constexpr Entry AddressMask = ((Entry{1} << HighShift) - 1) & ~TagMask;

Entry EntryOf(const ExprSlot* slot, std::uint64_t hash) {
  const Entry address = reinterpret_cast<std::uintptr_t>(slot);
  MachineCheck((address & ~AddressMask) == 0);
  return address | (hash & TagMask) | (hash & HashMask) >> 6 << HighShift;
}

// The low HashBits bits of the entry's hash.
std::uint64_t EntryHash(Entry e) { return (e & TagMask) | (e >> HighShift) << 6; }

// The bits of an entry that hold its hash.
constexpr Entry HashBitsOfEntry = ~AddressMask;

const ExprSlot* SlotOfEntry(Entry e) { return reinterpret_cast<const ExprSlot*>(static_cast<std::uintptr_t>(e & AddressMask)); }

struct NodeTable {
  std::vector<Entry> Entries;  // a power of two long, or empty
  std::size_t Count = 0;

  std::size_t Mask() const { return Entries.size() - 1; }

  // The place where the entry's search starts.
  std::size_t Home(Entry e) const {
    if (Mask() <= HashMask) return EntryHash(e) & Mask();
    return SlotHash(&SlotOfEntry(e)->Node) & Mask();
  }

  // The slot of the key, or null and the place where it would go (none in
  // an empty table).
  ExprSlot* Find(std::uint64_t hash, std::int16_t code, double value, const ExprNode* left, const ExprNode* right,
                 std::size_t& place) const {
    if (Entries.empty()) return nullptr;
    const Entry tag = EntryOf(nullptr, hash);
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      const Entry e = Entries[i];
      if (e == EmptyEntry) {
        place = i;
        return nullptr;
      }
      if ((e & HashBitsOfEntry) == tag) {
        ExprSlot* slot = const_cast<ExprSlot*>(SlotOfEntry(e));
        if (SameKey(&slot->Node, code, value, left, right)) return slot;
      }
    }
  }

  void Insert(const ExprSlot* slot, std::uint64_t hash, std::size_t place) {
    Entries[place] = EntryOf(slot, hash);
    ++Count;
  }

  // Room for one more entry, the table at most half full; may throw
  // std::bad_alloc, and then changes nothing. Whether the entries moved.
  bool Reserve() {
    if ((Count + 1) * 2 <= Entries.size()) return false;
    std::vector<Entry> old(Entries.empty() ? 1024 : Entries.size() * 2, EmptyEntry);
    old.swap(Entries);
    for (const Entry e : old) {
      if (e == EmptyEntry) continue;
      std::size_t i = Home(e);
      while (Entries[i] != EmptyEntry) i = (i + 1) & Mask();
      Entries[i] = e;
    }
    return true;
  }

  void Remove(const ExprSlot* slot) {
    const std::uint64_t hash = SlotHash(&slot->Node);
    const Entry entry = EntryOf(slot, hash);
    std::size_t i = hash & Mask();
    while (Entries[i] != entry) i = (i + 1) & Mask();
    Entries[i] = EmptyEntry;
    --Count;
    // Move back every entry after the gap that its own place lies before.
    for (std::size_t j = (i + 1) & Mask(); Entries[j] != EmptyEntry; j = (j + 1) & Mask()) {
      const std::size_t home = Home(Entries[j]);
      const bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
      if (movable) {
        Entries[i] = std::exchange(Entries[j], EmptyEntry);
        i = j;
      }
    }
  }
};

// Never torn down, as the pool; made on first use.
NodeTable* nodeTable = nullptr;

NodeTable& Table() {
  if (nodeTable == nullptr) [[unlikely]]
    nodeTable = new NodeTable;
  return *nodeTable;
}

// Whether ExprEqual finds the shared node equal to nothing: a NaN, a code it
// never matches, or such an operand where it compares operands.
bool ComputeIncomparable(const ExprNode* node) {
  auto incomparable = [](const ExprNode* n) { return n != nullptr && ExprSlotOf(n).Incomparable; };
  if (IsLeafCode(node->Code)) return std::isnan(node->Value);
  if (!IsOperator(node->Code)) return true;
  return incomparable(node->Right) || (!IsUnary(node->Code) && incomparable(node->Left));
}

// An order of canonical forms by what they are, not where they lie, so that
// which canonical forms a run makes, and so its work, is the same on every
// run: by size, code and value, then by the first operands that differ.
// Canonical forms alike node for node are one node, so the walk down the
// operands ends at a difference.
bool CanonicalBefore(const ExprNode* a, const ExprNode* b) {
  while (a != b && a != nullptr && b != nullptr) {
    const std::uint32_t sizeA = ExprSlotOf(a).Size, sizeB = ExprSlotOf(b).Size;
    if (sizeA != sizeB) return sizeA < sizeB;
    if (a->Code != b->Code) return a->Code < b->Code;
    if (Bits(a->Value) != Bits(b->Value)) return Bits(a->Value) < Bits(b->Value);
    if (a->Left != b->Left) {
      a = a->Left;
      b = b->Left;
    } else {
      a = a->Right;
      b = b->Right;
    }
  }
  return a == nullptr && b != nullptr;
}

// UsesParam and Size of the slot's node from its code and its operands' slots.
inline void FillSlot(ExprSlot& slot) {
  const ExprNode& node = slot.Node;
  const ExprSlot* right = node.Right != nullptr ? &ExprSlotOf(node.Right) : nullptr;
  const ExprSlot* left = node.Left != nullptr ? &ExprSlotOf(node.Left) : nullptr;
  slot.Params = (right != nullptr ? right->Params : 0) | (left != nullptr ? left->Params : 0);
  if (node.Code == OpParameter) {
    const double v = node.Value;
    slot.Params |= v >= 0 && v <= 25 && v == std::trunc(v) ? 1u << static_cast<int>(v) : 1u << 26;
  }
  if (IsLeafCode(node.Code)) {
    slot.Size = 1;
  } else {
    std::uint64_t size = 1 + (right != nullptr ? right->Size : 0);
    if (left != nullptr && !IsUnary(node.Code)) size += left->Size;
    slot.Size = size > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(size);
  }
}

std::size_t CountNodes(const ExprNode* tree, std::unordered_map<const ExprNode*, std::size_t>& counted) {
  if (tree == nullptr) return 0;
  const bool shared = ExprIsShared(tree);
  if (shared)
    if (auto it = counted.find(tree); it != counted.end()) return it->second;
  std::size_t n = 1;
  for (const ExprNode* operand : {tree->Right, tree->Left}) {
    const std::size_t m = CountNodes(operand, counted);
    n = m > SIZE_MAX - n ? SIZE_MAX : n + m;
  }
  if (shared) counted.emplace(tree, n);
  return n;
}

}  // namespace

ExprNode* ExprNewNode() {
  return &NewSlot(ExprSlot{{nullptr, nullptr, 0, 0.0}, 1, 1, 0, false, false, 0, nullptr, nullptr})->Node;
}

void ExprFreeNode(ExprNode* node) {
  if (node == nullptr) return;
  ExprSlot* slot = &ExprSlotOf(node);
  MachineCheck(!slot->Shared && slot->Refs == 1);
  ReleaseSlot(slot);
}

std::size_t ExprLiveNodes() { return liveNodes; }
std::size_t ExprNodesMade() { return madeNodes; }

namespace {
std::size_t workLimit = DerivWorkLimit;
}  // namespace

void ExprSetDepthLimit(std::size_t levels) { ExprDepthLevels = levels; }
std::size_t ExprDepthLimit() { return ExprDepthLevels; }
void ExprSetWorkLimit(std::size_t units) { workLimit = units; }
std::size_t ExprWorkLimit() { return workLimit; }

#ifdef LUMAPLOT_EXPR_TEST_HOOKS
void ExprFailNodeAllocation(std::size_t n) { failingAllocation = n; }
std::size_t ExprSlotsTaken() { return slotsTaken; }
#endif

namespace {

void ReleaseLast(ExprNode* tree);

// One reference less (null: none).
inline void Unref(ExprNode* tree) {
  if (tree == nullptr) return;
  ExprSlot& slot = ExprSlotOf(tree);
  MachineCheck(slot.Refs > 0);
  if (--slot.Refs == 0) ReleaseLast(tree);
}

// The last reference has gone: Right, then Left, then the node itself. Links
// that hold no operand are null, so this also releases the marked entries of
// the parser's stack.
void ReleaseLast(ExprNode* tree) {
  ExprSlot* slot = &ExprSlotOf(tree);
  // The operands are released next: their slots load while the table is searched.
  __builtin_prefetch(tree->Right, 1);
  __builtin_prefetch(tree->Left, 1);
  if (slot->Shared) {
    MachineCheck(slot->Memo == nullptr);
    Table().Remove(slot);
    if (slot->Canon != tree) Unref(slot->Canon);
  }
  Unref(tree->Right);
  Unref(tree->Left);
  ReleaseSlot(slot);
}

}  // namespace

void ExprFree(ExprNode* tree) { Unref(tree); }

void ExprUpdateSlot(ExprNode* node) { FillSlot(ExprSlotOf(node)); }

ExprTree ExprShare(std::int16_t code, double value, ExprTree left, ExprTree right) {
  if (ExprIsFunction(code)) left.reset();
  if (!IsLeafCode(code)) value = 0.0;
  MachineCheck((left == nullptr || ExprIsShared(left.get())) && (right == nullptr || ExprIsShared(right.get())));
  NodeTable& table = Table();
  const std::uint64_t hash = KeyHash(code, value, left.get(), right.get());
  std::size_t place = 0;
  if (ExprSlot* found = table.Find(hash, code, value, left.get(), right.get(), place)) {
    ++found->Refs;
    // The operands' references go; the node holds its own, so none is the last.
    if (ExprNode* l = left.release()) --ExprSlotOf(l).Refs;
    if (ExprNode* r = right.release()) --ExprSlotOf(r).Refs;
    return ExprTree(&found->Node);
  }
  if (table.Reserve()) table.Find(hash, code, value, left.get(), right.get(), place);  // its place in the new array
  ExprSlot* slot = NewSlot(ExprSlot{{right.get(), left.get(), code, value}, 1, 1, 0, true, false, 0, nullptr, nullptr});
  right.release();
  left.release();
  FillSlot(*slot);
  slot->Incomparable = ComputeIncomparable(&slot->Node);
  table.Insert(slot, hash, place);
  return ExprTree(&slot->Node);
}

ExprTree ExprShareTree(const ExprNode* tree) {
  if (tree == nullptr) return nullptr;
  if (ExprIsShared(tree)) return ExprHold(tree);
  ExprTree right = ExprShareTree(tree->Right);
  ExprTree left = ExprIsFunction(tree->Code) ? nullptr : ExprShareTree(tree->Left);
  return ExprShare(tree->Code, tree->Value, std::move(left), std::move(right));
}

const ExprNode* ExprCanonical(const ExprNode* node) {
  if (node == nullptr) return nullptr;
  ExprSlot& slot = ExprSlotOf(const_cast<ExprNode*>(node));
  MachineCheck(slot.Shared);
  if (slot.Canon != nullptr) return slot.Canon;
  ExprTree canon;
  const std::int16_t code = node->Code;
  if (slot.Incomparable) {
    // Equal to nothing: its own form is as good as any.
  } else if (IsLeafCode(code)) {
    canon = ExprShare(code, node->Value == 0 ? 0.0 : node->Value, nullptr, nullptr);  // -0 is 0
  } else if (IsUnary(code)) {
    canon = ExprShare(code, 0.0, nullptr, ExprHold(ExprCanonical(node->Right)));
  } else {
    const ExprNode* left = ExprCanonical(node->Left);
    const ExprNode* right = ExprCanonical(node->Right);
    if (IsCommutative(code) && CanonicalBefore(right, left)) std::swap(left, right);
    canon = ExprShare(code, 0.0, ExprHold(left), ExprHold(right));
  }
  if (canon == nullptr || canon.get() == node) {
    slot.Canon = const_cast<ExprNode*>(node);  // its own: no reference to itself
  } else {
    slot.Canon = canon.release();
  }
  return slot.Canon;
}

ExprMemo::~ExprMemo() {
  for (ExprNode* node : Nodes) {
    ExprSlot& slot = ExprSlotOf(node);
    Unref(std::exchange(slot.Memo, nullptr));
    Unref(node);
  }
}

void ExprMemo::Store(ExprNode* node, ExprTree result) {
  ExprSlot& slot = ExprSlotOf(node);
  MachineCheck(slot.Shared && slot.Memo == nullptr);
  Nodes.push_back(node);  // first: it may throw, and then nothing has changed
  ++slot.Refs;
  slot.Memo = result.release();
}

ExprNode* ExprNewLink(std::int16_t code, ExprNode* left, ExprNode* right, ExprNode* older) {
  ExprSlot* slot = NewSlot(ExprSlot{{right, left, code, 0.0}, 1, 1, 0, false, false, ExprMarkLink, older, nullptr});
  FillSlot(*slot);  // made as any node is, for the differentiator's bound
  return &slot->Node;
}

void ExprFreeLinks(ExprNode* newest) {
  while (newest != nullptr) {
    ExprSlot* slot = &ExprSlotOf(newest);
    newest = slot->Canon;
    ReleaseSlot(slot);
  }
}

ExprTree ExprMakeLeaf(std::int16_t code, double value) { return MakeNode(code, value, nullptr, nullptr); }

ExprTree ExprMakeNumber(double value) { return ExprMakeLeaf(OpNumber, value); }

ExprTree ExprMakeUnary(std::int16_t code, ExprTree right) { return MakeNode(code, 0.0, nullptr, std::move(right)); }

ExprTree ExprMakeBinary(std::int16_t code, ExprTree left, ExprTree right) {
  return MakeNode(code, 0.0, std::move(left), std::move(right));
}

ExprTree ExprCopyOwned(const ExprNode* tree) {
  if (tree == nullptr) return nullptr;
  if (ExprIsShared(tree)) return ExprHold(tree);
  ExprTree right = ExprCopyOwned(tree->Right);
  ExprTree left = ExprIsFunction(tree->Code) ? nullptr : ExprCopyOwned(tree->Left);
  return MakeNode(tree->Code, IsLeafCode(tree->Code) ? tree->Value : 0.0, std::move(left), std::move(right));
}

void ExprMarkSlots(ExprNode* tree) {
  if (tree == nullptr || ExprIsShared(tree)) return;
  ExprMarkSlots(tree->Right);
  ExprMarkSlots(tree->Left);
  ExprUpdateSlot(tree);
}

ExprNode* ExprCopy(const ExprNode* tree) { return ExprCopyOwned(tree).release(); }

bool ExprEqual(const ExprNode* a, const ExprNode* b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (ExprIsShared(a) && ExprIsShared(b)) {
    if (ExprSlotOf(a).Incomparable || ExprSlotOf(b).Incomparable) return false;
    return a == b || ExprCanonical(a) == ExprCanonical(b);
  }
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
      if (IsUnary(a->Code)) return ExprEqual(a->Right, b->Right);
      return false;
  }
}

bool ExprUsesParam(const ExprNode* tree, int n) {
  if (tree == nullptr) return false;
  if (ExprIsShared(tree) && n >= -1 && n <= 25) {
    const std::uint32_t params = ExprSlotOf(tree).Params;
    return n == -1 ? params != 0 : (params >> n & 1) != 0;
  }
  if (tree->Code == OpParameter) return n == -1 || tree->Value == n;
  return ExprUsesParam(tree->Right, n) || ExprUsesParam(tree->Left, n);
}

std::size_t ExprNodeCount(const ExprNode* tree) {
  std::unordered_map<const ExprNode*, std::size_t> counted;
  return CountNodes(tree, counted);
}

std::size_t ExprDistinctNodes(const ExprNode* tree) {
  std::unordered_set<const ExprNode*> seen;
  std::vector<const ExprNode*> pending{tree};
  while (!pending.empty()) {
    const ExprNode* node = pending.back();
    pending.pop_back();
    if (node == nullptr || !seen.insert(node).second) continue;
    pending.push_back(node->Right);
    pending.push_back(node->Left);
  }
  return seen.size();
}
