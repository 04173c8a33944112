#include "common/simd_level.h"

#include <algorithm>
#include <atomic>

namespace pd {

namespace {
constexpr int kNotForced = -1;
// Constant-initialized: a test may force a level before any other start-up code runs.
std::atomic<int> g_forced{kNotForced};
}  // namespace

SimdLevel BestSimdLevel() {
#if defined(PD_SIMD_X86)
  static const SimdLevel best = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? SimdLevel::kAvx2 : SimdLevel::kSse2;
  }();
  return best;
#else
  return SimdLevel::kScalar;
#endif
}

SimdLevel ActiveSimdLevel() {
  const int forced = g_forced.load(std::memory_order_relaxed);
  const SimdLevel best = BestSimdLevel();
  return forced == kNotForced ? best : std::min(static_cast<SimdLevel>(forced), best);
}

void ForceSimdLevel(std::optional<SimdLevel> level) {
  g_forced.store(level ? static_cast<int>(*level) : kNotForced, std::memory_order_relaxed);
}

}  // namespace pd
