#include "platform/core/SystemInfo.h"

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/CrashReport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

// libstdc++'s handler of a call to a pure virtual function: it reports the
// call and terminates, which is the path a real one takes.
extern "C" void __cxa_pure_virtual();

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime; declared here since g++ does not install its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define CD_SANITIZER_ALLOCATOR 1
#endif

#ifndef CITYDASH_VERSION
#error "the build defines CITYDASH_VERSION from the project version"
#endif

namespace cd::SystemInfo {
namespace {

// Unloads at the end of the frame in which it was asked, once everything the
// frame drew has let go of its assets; every operation asked for in that
// frame completes together.
class AssetUnloader : public EngineSystem {
 public:
  void Add(std::shared_ptr<AsyncOperation> op) { pending_.push_back(std::move(op)); }
  void EndFrame() override {
    if (pending_.empty()) return;
    AssetCache::UnloadUnused();
    for (auto& op : pending_) op->MarkDone();
    pending_.clear();
  }

 private:
  std::vector<std::shared_ptr<AsyncOperation>> pending_;
};

}  // namespace

std::uint64_t AllocatedBytes() {
#ifdef CD_SANITIZER_ALLOCATOR
  // The sanitizer replaces malloc; the C library's counters would read ~0.
  return __sanitizer_get_current_allocated_bytes();
#elif defined(__EMSCRIPTEN__)
  // The browser's allocator has one arena in at most 4 GiB: mallinfo is exact.
  struct mallinfo info = ::mallinfo();
  return static_cast<std::uint64_t>(info.uordblks) + static_cast<std::uint64_t>(info.hblkhd);
#else
  // mallinfo2 sums every arena; the old mallinfo wraps past 2 GiB.
  struct mallinfo2 info = ::mallinfo2();
  return static_cast<std::uint64_t>(info.uordblks) + static_cast<std::uint64_t>(info.hblkhd);
#endif
}

std::uint64_t AllocatedBytesThisFrame() {
  if (!Engine::Current()) return AllocatedBytes();
  struct Reading {
    long long frame = -1;
    std::uint64_t bytes = 0;
  };
  Reading& r = EngineLocal<Reading>();
  if (r.frame != Time::frameCount()) {
    r.frame = Time::frameCount();
    r.bytes = AllocatedBytes();
  }
  return r.bytes;
}

std::uint64_t AllocatedBytesSampled() {
  using Clock = std::chrono::steady_clock;
  constexpr auto kInterval = std::chrono::milliseconds(250);
  struct Reading {
    bool read = false;
    Clock::time_point at;
    std::uint64_t bytes = 0;
  };
  if (!Engine::Current()) return AllocatedBytes();
  Reading& r = EngineLocal<Reading>();
  Clock::time_point now = Clock::now();
  if (!r.read || now - r.at >= kInterval) {
    r.read = true;
    r.at = now;
    r.bytes = AllocatedBytes();
  }
  return r.bytes;
}

std::uint64_t ResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long long sizePages = 0;
  unsigned long long residentPages = 0;
  int read = std::fscanf(f, "%llu %llu", &sizePages, &residentPages);
  std::fclose(f);
  if (read != 2) return 0;
  long page = ::sysconf(_SC_PAGESIZE);
  return residentPages * static_cast<std::uint64_t>(page > 0 ? page : 4096);
}

namespace {
std::string& VersionOverride() {
  static std::string version;
  return version;
}
}  // namespace

const char* Version() { return VersionOverride().empty() ? CITYDASH_VERSION : VersionOverride().c_str(); }

void SetVersion(std::string_view version) { VersionOverride() = version; }

ReleaseResult ReleaseUnusedMemory() {
  ReleaseResult result;
  result.allocatedBefore = AllocatedBytes();
  result.assetsUnloaded = AssetCache::UnloadUnused();
  ReleaseCachedMemory();
  result.allocatedAfter = AllocatedBytes();
  return result;
}

std::shared_ptr<AsyncOperation> UnloadUnusedAssets() {
  auto op = std::make_shared<AsyncOperation>();
  if (Engine* engine = Engine::Current()) {
    engine->System<AssetUnloader>().Add(op);
  } else {
    AssetCache::UnloadUnused();
    op->MarkDone();
  }
  return op;
}

void ReleaseCachedMemory() {
  // The browser's allocator keeps what it has: wasm memory never shrinks.
#if !defined(CD_SANITIZER_ALLOCATOR) && !defined(__EMSCRIPTEN__)
  ::malloc_trim(0);
#endif
}

void ForceCrash(ForcedCrashCategory category, std::string_view reason) {
  std::string line = "forced crash: ";
  line.append(reason);
  Log::Error(line);
  // The log may not echo to standard error (quiet runs): say it there too, so
  // that a crash report always shows that the crash was asked for.
  if (!Log::EchoToStderr()) std::fprintf(stderr, "%s\n", line.c_str());
  CrashReport::WriteNow(line);
  std::fflush(nullptr);
  switch (category) {
    case ForcedCrashCategory::AccessViolation: std::raise(SIGSEGV); break;
    case ForcedCrashCategory::PureVirtualFunction: __cxa_pure_virtual(); break;
    case ForcedCrashCategory::FatalError:
    case ForcedCrashCategory::Abort: break;
  }
  std::abort();
}

void ForceCrash(std::string_view reason) { ForceCrash(ForcedCrashCategory::FatalError, reason); }

}  // namespace cd::SystemInfo
