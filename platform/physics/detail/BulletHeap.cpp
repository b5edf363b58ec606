#include "platform/physics/detail/BulletHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace cd {

namespace {

// Every block starts with this, so that Free finds where it came from.
struct alignas(16) Header {
  BulletHeap* heap;  // nullptr: from the C heap
  std::size_t sizeClass;
};
static_assert(sizeof(Header) == 16);

// 16-byte steps up to 256, then four classes per doubling up to 16 KB: a
// block wastes at most a fifth of itself.
constexpr std::array<std::size_t, 40> kClassBytes = [] {
  std::array<std::size_t, 40> sizes{};
  int n = 0;
  for (std::size_t s = 16; s <= 256; s += 16) sizes[n++] = s;
  for (std::size_t octave = 256; octave < 16384; octave *= 2) {
    for (std::size_t q = 1; q <= 4; ++q) sizes[n++] = octave + octave * q / 4;
  }
  while (n < 40) sizes[n++] = 16384;
  return sizes;
}();

thread_local BulletHeap* t_current = nullptr;

// Set before main: a block Bullet allocated before the hook would reach Free.
const bool kHooked = [] {
  btAlignedAllocSetCustom(&BulletHeap::Allocate, &BulletHeap::Free);
  return true;
}();

}  // namespace

BulletHeap::BulletHeap() {
  (void)kHooked;
  NewSlab();
}

BulletHeap::~BulletHeap() {
  for (char* slab : slabs_) std::free(slab);
}

BulletHeap::Scope::Scope(BulletHeap& heap) : previous_(t_current) { t_current = &heap; }
BulletHeap::Scope::~Scope() { t_current = previous_; }

int BulletHeap::ClassOf(std::size_t size) {
  auto it = std::lower_bound(kClassBytes.begin(), kClassBytes.end(), size);
  return static_cast<int>(it - kClassBytes.begin());
}

std::size_t BulletHeap::ClassBytes(int sizeClass) { return kClassBytes[static_cast<std::size_t>(sizeClass)]; }

void BulletHeap::NewSlab() {
  char* slab = static_cast<char*>(std::malloc(kSlabBytes));
  if (!slab) throw std::bad_alloc();
  slabs_.push_back(slab);
  bump_ = slab;
  end_ = slab + kSlabBytes;
}

void BulletHeap::KeepHeadroom(std::size_t bytes) {
  if (static_cast<std::size_t>(end_ - bump_) < bytes) NewSlab();
}

void* BulletHeap::Take(int sizeClass) {
  if (FreeBlock* block = free_[sizeClass]) {
    free_[sizeClass] = block->next;
    return block;
  }
  const std::size_t bytes = sizeof(Header) + ClassBytes(sizeClass);
  if (static_cast<std::size_t>(end_ - bump_) < bytes) NewSlab();
  char* block = bump_;
  bump_ += bytes;
  auto* header = reinterpret_cast<Header*>(block);
  header->heap = this;
  header->sizeClass = static_cast<std::size_t>(sizeClass);
  return block + sizeof(Header);
}

void BulletHeap::Give(void* block, int sizeClass) {
  auto* f = static_cast<FreeBlock*>(block);
  f->next = free_[sizeClass];
  free_[sizeClass] = f;
}

void* BulletHeap::Allocate(std::size_t size) {
  void* block;
  if (t_current && size <= kLargest) {
    block = t_current->Take(ClassOf(size));
  } else {
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!header) return nullptr;
    header->heap = nullptr;
    header->sizeClass = 0;
    block = header + 1;
  }
  std::memset(block, 0, size);
  return block;
}

void BulletHeap::Free(void* block) {
  if (!block) return;
  Header* header = static_cast<Header*>(block) - 1;
  if (header->heap) {
    header->heap->Give(block, static_cast<int>(header->sizeClass));
  } else {
    std::free(header);
  }
}

}  // namespace cd
