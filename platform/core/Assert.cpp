/*
 * Reports a failed assertion on stderr, flushing it first because abort need not write buffered
 * output.
 */
#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace cd {

void AssertFailed(const char* condition, const char* why, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, condition, why);
  std::fflush(stderr);
  std::abort();
}

}  // namespace cd
