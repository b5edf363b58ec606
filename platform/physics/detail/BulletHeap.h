#pragma once
// Internal to the physics service: the storage Bullet allocates from. Every
// Bullet allocation (btAlignedAlloc: shapes, collision objects, broadphase
// proxies and tree nodes, overlapping pairs, collision algorithms, manifolds
// and the arrays inside them) goes through the one hook Bullet has for it,
// btAlignedAllocSetCustom, set once for the process. While a world works
// (a HeapScope is open on the thread), what Bullet asks for comes from that
// world's heap: blocks sorted by size, given back to their size's free list
// and handed out again, carved from slabs reserved when the world is made
// during a scene load. A race then reuses what earlier frames freed (the
// algorithms and pairs of a runner meeting a new box, the proxy of a body
// changing mode) and never reaches the C heap. Requests outside any scope,
// and large ones (Bullet's own pools, grown arrays), go to the C heap.
//
// Threading: each heap is used by the thread of its engine only; blocks know
// their heap, so a block is given back to the heap it came from whichever
// scope is open. Two engines in two threads have two heaps and share nothing
// but the hook.

#include <cstddef>
#include <vector>

namespace cd {

class BulletHeap {
 public:
  BulletHeap();
  ~BulletHeap();
  BulletHeap(const BulletHeap&) = delete;
  BulletHeap& operator=(const BulletHeap&) = delete;

  /// Makes Bullet allocate from this heap on this thread while it lasts.
  class Scope {
   public:
    explicit Scope(BulletHeap& heap);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    BulletHeap* previous_;
  };

  /// Makes sure at least this many bytes are left in the current slab, so
  /// that a frame's new blocks do not need the next one (called at a load).
  void KeepHeadroom(std::size_t bytes);

  /// Bytes reserved in slabs so far (for tests and readouts).
  std::size_t reservedBytes() const { return slabs_.size() * kSlabBytes; }

  // Bullet's hook (any thread): zeroed memory, as Bullet's own allocator gives.
  static void* Allocate(std::size_t size);
  static void Free(void* block);

 private:
  // Sizes up to this come from the heap's size classes; larger ones are
  // rare (pools and arrays made at the load or grown once).
  static constexpr std::size_t kLargest = 16384;
  static constexpr std::size_t kSlabBytes = 256 * 1024;
  static constexpr int kClasses = 40;

  static int ClassOf(std::size_t size);
  static std::size_t ClassBytes(int sizeClass);

  void* Take(int sizeClass);
  void Give(void* block, int sizeClass);
  void NewSlab();

  struct FreeBlock {
    FreeBlock* next;
  };
  FreeBlock* free_[kClasses] = {};
  std::vector<char*> slabs_;
  char* bump_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace cd
