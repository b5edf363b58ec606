#pragma once
// Facts about the running process for the debug readouts and actions: memory
// in use, the version, a release of cached memory and a deliberate crash.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/core/AsyncOperation.h"

namespace cd::SystemInfo {

/// Bytes the process holds through the allocator right now: blocks handed
/// out and not yet freed, including large blocks served by mmap (mallinfo2's
/// uordblks + hblkhd; the sanitizer allocator's own count in sanitized builds).
/// Memory that is freed but cached by the allocator is not counted.
std::uint64_t AllocatedBytes();
/// AllocatedBytes read once per frame: the first call of a frame asks the
/// allocator (which walks all its free lists, tens of thousands of
/// instructions), later calls in the same frame get that figure. For the
/// per-frame readouts; without a running engine it is AllocatedBytes.
std::uint64_t AllocatedBytesThisFrame();
/// AllocatedBytes read at most four times a second of wall clock (the first
/// call always reads): for readouts a person looks at, which would otherwise
/// cost a walk of the allocator's free lists every frame. Headless runs, whose
/// frames take microseconds, read it a handful of times in a whole race.
/// Without a running engine it is AllocatedBytes.
std::uint64_t AllocatedBytesSampled();
/// Resident set size from /proc/self/statm: the pages actually in memory,
/// code and libraries included. 0 when it cannot be read.
std::uint64_t ResidentBytes();

/// The application's version ("0.1.0"), from the build's project version
/// unless SetVersion gave another.
const char* Version();
/// Replaces the version string (a packaged build may stamp its own); ""
/// returns to the build's.
void SetVersion(std::string_view version);

struct ReleaseResult {
  std::size_t assetsUnloaded = 0;
  std::uint64_t allocatedBefore = 0;
  std::uint64_t allocatedAfter = 0;
};
/// Drops cached assets that nothing references any more, then hands the
/// allocator's free pages back to the system. Finished when it returns.
ReleaseResult ReleaseUnusedMemory();

/// Drops cached assets that nothing references any more at the end of the
/// current frame; the operation reads done from then on. Without a running
/// engine the work is done at once.
std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
/// Hands the allocator's free pages back to the system: the full release of
/// cached memory that a runtime with a garbage collector would do by collecting.
void ReleaseCachedMemory();

/// How a forced crash ends the process. Only FatalError is asked for by the
/// game; the others exercise the crash handler's other paths.
enum class ForcedCrashCategory { FatalError, AccessViolation, Abort, PureVirtualFunction };

/// Ends the process at once, abnormally, after writing "forced crash: <reason>"
/// to the log and to standard error and a crash report into the data folder
/// (CrashReport.h). FatalError and Abort end with SIGABRT, AccessViolation with
/// SIGSEGV, PureVirtualFunction through the C++ runtime's terminate.
[[noreturn]] void ForceCrash(ForcedCrashCategory category, std::string_view reason);
/// ForceCrash with FatalError.
[[noreturn]] void ForceCrash(std::string_view reason);

}  // namespace cd::SystemInfo
