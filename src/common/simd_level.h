#pragma once
// Which vector instructions the text kernels use (line ends, candidate filters, case
// folding, UTF-8 checks): the best the processor has, or a lower level a test has chosen,
// so that every kernel runs in the tests on any machine.
#include <optional>

// The x86 kernels are built unless PD_NO_SIMD asks for the portable ones alone (a build
// that checks the code other processors get).
#if (defined(__x86_64__) || defined(__i386__)) && !defined(PD_NO_SIMD)
#define PD_SIMD_X86 1
#endif

namespace pd {

enum class SimdLevel { kScalar, kSse2, kAvx2 };

// The best level this processor (and this build) has.
SimdLevel BestSimdLevel();
// The level the kernels use now: the best, or the one forced, whichever is lower.
SimdLevel ActiveSimdLevel();
// For tests: the kernels use at most `level` from now on (nullopt: the best again).
void ForceSimdLevel(std::optional<SimdLevel> level);

}  // namespace pd
