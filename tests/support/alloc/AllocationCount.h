#pragma once
// Counts every call of the global operator new in the program that links
// tests/support/alloc (the tests and benchmarks that check a frame allocates
// nothing). C libraries that call malloc themselves are not counted.

namespace cd::test {

/// Calls of operator new, in any of its forms, since the program started.
long long AllocationCount();

}  // namespace cd::test
