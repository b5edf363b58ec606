#include "tests/support/alloc/AllocationCount.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
std::atomic<long long> g_news{0};
std::atomic<long long> g_heap{0};
void Count() { g_heap.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// A sanitizer owns the C allocators and calls a hook at every allocation it
// makes, whichever function asked.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {
void OnAllocate(const volatile void*, std::size_t) { Count(); }
void OnFree(const volatile void*) {}
[[maybe_unused]] const int kHooked = __sanitizer_install_malloc_and_free_hooks(&OnAllocate, &OnFree);
}  // namespace

#else

// The C allocators are replaced in this program and counted, then handed on
// to the next definition in the link order (the C library's).

namespace {

struct NextAllocators {
  void* (*malloc)(std::size_t);
  void* (*calloc)(std::size_t, std::size_t);
  void* (*realloc)(void*, std::size_t);
  void (*free)(void*);
  int (*posix_memalign)(void**, std::size_t, std::size_t);
  void* (*aligned_alloc)(std::size_t, std::size_t);
  void* (*memalign)(std::size_t, std::size_t);
  void* (*valloc)(std::size_t);
  void* (*pvalloc)(std::size_t);
};
NextAllocators g_next{};
std::atomic<int> g_state{0};  // 0: not looked up, 1: being looked up, 2: ready
thread_local bool t_lookingUp = false;

// Looking the allocators up may itself allocate (dlsym's error buffer): those
// early blocks come from here and are never given back.
alignas(64) char g_boot[16384];
std::atomic<std::size_t> g_bootUsed{0};

bool InBoot(const void* p) {
  auto* c = static_cast<const char*>(p);
  return c >= g_boot && c < g_boot + sizeof(g_boot);
}

void* BootAllocate(std::size_t size) {
  std::size_t rounded = (size + 63) & ~std::size_t{63};
  std::size_t at = g_bootUsed.fetch_add(rounded);
  if (at + rounded > sizeof(g_boot)) return nullptr;
  return g_boot + at;  // static storage: zero already
}

template <class F>
void Find(F& slot, const char* name) {
  slot = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool Ready() {
  if (g_state.load(std::memory_order_acquire) == 2) return true;
  if (t_lookingUp) return false;
  int expected = 0;
  if (g_state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
    t_lookingUp = true;
    Find(g_next.malloc, "malloc");
    Find(g_next.calloc, "calloc");
    Find(g_next.realloc, "realloc");
    Find(g_next.free, "free");
    Find(g_next.posix_memalign, "posix_memalign");
    Find(g_next.aligned_alloc, "aligned_alloc");
    Find(g_next.memalign, "memalign");
    Find(g_next.valloc, "valloc");
    Find(g_next.pvalloc, "pvalloc");
    t_lookingUp = false;
    g_state.store(2, std::memory_order_release);
    return true;
  }
  while (g_state.load(std::memory_order_acquire) != 2) {
  }
  return true;
}
}  // namespace

extern "C" {

void* malloc(std::size_t size) {
  Count();
  if (!Ready()) return BootAllocate(size);
  return g_next.malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
  Count();
  if (!Ready()) return size && count > sizeof(g_boot) / size ? nullptr : BootAllocate(count * size);
  return g_next.calloc(count, size);
}

void* realloc(void* p, std::size_t size) {
  Count();
  if (!Ready() || InBoot(p)) {
    // A boot block's size is not kept; it is copied up to the new size, which
    // stays inside the buffer's bounds only when the boot block was the last.
    void* q = Ready() ? g_next.malloc(size) : BootAllocate(size);
    if (q && p) std::memcpy(q, p, std::min<std::size_t>(size, g_boot + sizeof(g_boot) - static_cast<char*>(p)));
    return q;
  }
  return g_next.realloc(p, size);
}

void free(void* p) {
  if (!p || InBoot(p)) return;
  if (Ready()) g_next.free(p);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  Count();
  Ready();
  return g_next.posix_memalign(out, alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  Count();
  Ready();
  return g_next.aligned_alloc(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
  Count();
  Ready();
  return g_next.memalign(alignment, size);
}

void* valloc(std::size_t size) {
  Count();
  Ready();
  return g_next.valloc(size);
}

void* pvalloc(std::size_t size) {
  Count();
  Ready();
  return g_next.pvalloc(size);
}

}  // extern "C"

#endif

namespace {
void* CountedNew(std::size_t size) noexcept {
  g_news.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
}  // namespace

// The replacements take their memory from malloc, so free() is the right
// partner; g++ cannot see that and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (void* p = CountedNew(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = CountedNew(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedNew(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedNew(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace cd::test {

long long AllocationCount() { return g_news.load(std::memory_order_relaxed); }

long long HeapAllocationCount() { return g_heap.load(std::memory_order_relaxed); }

}  // namespace cd::test
