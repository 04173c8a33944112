#include "common/simd_level.h"

#include <algorithm>
#include <atomic>

namespace pd {

namespace {
constexpr int kNotYetKnown = -1;
// The level in force: constant-initialized, so a test may force one before any other
// start-up code runs; the best is filled in at the first use otherwise. One load a call:
// the kernels ask at every call.
std::atomic<int> g_active{kNotYetKnown};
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
  int level = g_active.load(std::memory_order_relaxed);
  if (level == kNotYetKnown) {
    int unknown = kNotYetKnown;  // a level forced meanwhile stays
    g_active.compare_exchange_strong(unknown, static_cast<int>(BestSimdLevel()),
                                     std::memory_order_relaxed);
    level = g_active.load(std::memory_order_relaxed);
  }
  return static_cast<SimdLevel>(level);
}

void ForceSimdLevel(std::optional<SimdLevel> level) {
  const SimdLevel best = BestSimdLevel();
  g_active.store(static_cast<int>(level ? std::min(*level, best) : best), std::memory_order_relaxed);
}

}  // namespace pd
