#pragma once
// CD_ASSERT: a programmer error (a broken invariant of the engine, never bad
// data) stops the program at once with the condition and its place. It is on
// in the debug and asan builds (CITYDASH_ASSERTS) and compiles to nothing in
// release, independent of NDEBUG, which every optimised build defines.

namespace cd {

/// Prints "FILE:LINE: assertion failed: CONDITION (WHY)" to stderr and aborts.
[[noreturn]] void AssertFailed(const char* condition, const char* why, const char* file, int line);

}  // namespace cd

namespace cd {
/// For a check too long for one CD_ASSERT: `if constexpr (kChecksInvariants)`
/// compiles it in every build and leaves no code of it in release.
#if CITYDASH_ASSERTS
inline constexpr bool kChecksInvariants = true;
#else
inline constexpr bool kChecksInvariants = false;
#endif
}  // namespace cd

#if CITYDASH_ASSERTS
#define CD_ASSERT(condition, why) \
  ((condition) ? static_cast<void>(0) : ::cd::AssertFailed(#condition, why, __FILE__, __LINE__))
#else
// Unevaluated, so the condition still has to compile and uses no variable in vain.
#define CD_ASSERT(condition, why) static_cast<void>(sizeof(!(condition)))
#endif
