#pragma once
// Template part of text_scan.h.
#include <cstring>

#include "common/simd_level.h"

#if defined(PD_SIMD_X86)
#include <emmintrin.h>
#endif

namespace pd::search::engine {

inline bool NeedleFinder::Confirms(const char16_t* at) const {
  return std::memcmp(at, needle_.data(), needle_.size() * sizeof(char16_t)) == 0;
}

template <typename Hit>
bool NeedleFinder::FindAll(const char16_t* hay, std::size_t n, Hit&& hit) const {
  const std::size_t m = needle_.size();
  if (m == 0) {
    // The empty text is equal to the empty part at every position of a line.
    for (std::size_t p = 0; p < n; ++p)
      if (!IsLineEndUnit(hay[p]) && !hit(p)) return false;
    return true;
  }
  if (n < m) return true;
  return FindTwoUnits(hay, n, hit);
}

template <typename Hit>
bool NeedleFinder::FindTwoUnits(const char16_t* hay, std::size_t n, Hit&& hit) const {
  const std::size_t m = needle_.size();
  const std::size_t last = n - m;  // the last start position
  const char16_t c1 = needle_[i1_], c2 = needle_[i2_];
  std::size_t p = 0;
#if defined(PD_SIMD_X86)
  const __m128i v1 = _mm_set1_epi16(static_cast<short>(c1));
  const __m128i v2 = _mm_set1_epi16(static_cast<short>(c2));
  const bool vectors = ActiveSimdLevel() != SimdLevel::kScalar;
  while (vectors && p + 8 <= last + 1) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + p + i1_));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + p + i2_));
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, v1), _mm_cmpeq_epi16(b, v2))));
    mask &= 0x5555u;  // one bit per unit
    while (mask) {
      std::size_t k = static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
      mask &= mask - 1;
      if (Confirms(hay + p + k) && !hit(p + k)) return false;
    }
    p += 8;
  }
#endif
  for (; p <= last; ++p) {
    if (hay[p + i1_] == c1 && hay[p + i2_] == c2 && Confirms(hay + p) && !hit(p)) return false;
  }
  return true;
}

}  // namespace pd::search::engine
