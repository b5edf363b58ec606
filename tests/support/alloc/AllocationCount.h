#pragma once
// Counts heap allocations in the program that links tests/support/alloc (the
// tests and benchmarks that check a frame allocates nothing): the calls of
// the global operator new, and every request of any allocator (malloc,
// calloc, realloc, the aligned ones and operator new, which takes its memory
// from malloc), whoever makes it: C libraries such as Bullet included.

namespace cd::test {

/// Calls of operator new, in any of its forms, since the program started.
long long AllocationCount();

/// Requests to any allocator since the program started: malloc, calloc,
/// realloc, aligned_alloc, posix_memalign, memalign, valloc, pvalloc, and
/// with them every operator new.
long long HeapAllocationCount();

}  // namespace cd::test
