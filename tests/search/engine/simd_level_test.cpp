// The engine's tests run once for each kernel level (ctest sets PD_SIMD_LEVEL: scalar,
// sse2; unset, the best the processor has). Here the level asked is taken before the
// first test, and checked to be the one in force.
#include "common/simd_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace pd {
namespace {

std::optional<SimdLevel> AskedLevel() {
  const char* asked = std::getenv("PD_SIMD_LEVEL");
  if (!asked || !*asked) return std::nullopt;
  const std::string name = asked;
  if (name == "scalar") return SimdLevel::kScalar;
  if (name == "sse2") return SimdLevel::kSse2;
  if (name == "avx2") return SimdLevel::kAvx2;
  std::fprintf(stderr, "PD_SIMD_LEVEL=%s is none of scalar, sse2, avx2\n", asked);
  std::abort();
}

const bool g_taken = [] {
  ForceSimdLevel(AskedLevel());
  return true;
}();

TEST(SimdLevel, TheLevelAskedIsInForce) {
  ASSERT_TRUE(g_taken);
  const std::optional<SimdLevel> asked = AskedLevel();
  const SimdLevel best = BestSimdLevel();
  EXPECT_EQ(ActiveSimdLevel(), asked ? std::min(*asked, best) : best);
}

TEST(SimdLevel, NoLevelAboveTheProcessorsIsUsedAndTheBestComesBack) {
  ForceSimdLevel(SimdLevel::kAvx2);
  EXPECT_LE(ActiveSimdLevel(), BestSimdLevel());
  ForceSimdLevel(SimdLevel::kScalar);
  EXPECT_EQ(ActiveSimdLevel(), SimdLevel::kScalar);
  ForceSimdLevel(std::nullopt);
  EXPECT_EQ(ActiveSimdLevel(), BestSimdLevel());
  ForceSimdLevel(AskedLevel());  // as the other tests of the run expect
}

}  // namespace
}  // namespace pd
