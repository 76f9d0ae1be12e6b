#include "crash_points.h"

#if defined(VXKERNEL_CRASH_POINTS)
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

// VXKERNEL_CRASH_AT as a count, 0 (never) when unset or not a number >= 1.
int64_t crashAt() {
  const char *text = std::getenv("VXKERNEL_CRASH_AT");
  if (!text || !*text) return 0;
  char *end = nullptr;
  long long k = std::strtoll(text, &end, 10);
  return *end == '\0' && k >= 1 ? k : 0;
}

std::atomic<int64_t> mutatingCalls{0};

}  // namespace

void crashPoint() {
  static const int64_t at = crashAt();
  if (at == 0) return;
  if (mutatingCalls.fetch_add(1) + 1 == at) _exit(kCrashExitStatus);
}
#endif
