#include "search/engine/utf16_judge.h"

#include "common/simd_level.h"

#if defined(PD_SIMD_X86)
#include <emmintrin.h>
#endif

namespace pd::search::engine {

namespace {

struct NulCounts {
  std::size_t even = 0, odd = 0;  // NULs at even and at odd byte offsets
};

NulCounts CountNuls(const unsigned char* p, std::size_t n) {
  NulCounts c;
  std::size_t i = 0;
#if defined(PD_SIMD_X86)
  if (ActiveSimdLevel() != SimdLevel::kScalar) {
    // Byte counters of NULs, 255 steps at most, then added up by halves.
    const __m128i zero = _mm_setzero_si128(), lowHalves = _mm_set1_epi16(0x00FF);
    while (i + 16 <= n) {
      __m128i acc = zero;
      for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16)
        acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), zero));
      auto sum = [&](__m128i a) {
        const __m128i s = _mm_sad_epu8(a, zero);
        return static_cast<std::size_t>(_mm_cvtsi128_si32(s)) +
               static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(s, 8)));
      };
      c.even += sum(_mm_and_si128(acc, lowHalves));
      c.odd += sum(_mm_srli_epi16(acc, 8));
    }
  }
#endif
  for (; i < n; i += 2) {
    c.even += p[i] == 0;
    c.odd += p[i + 1] == 0;
  }
  return c;
}

// What one byte order's units say, counted until the strays pass `maxStrays`.
struct UnitCounts {
  std::size_t strays = 0;
  bool lineEnd = false;
  bool wantLow = false;  // the unit before was a high surrogate
};

void CountUnits(const unsigned char* p, std::size_t from, std::size_t to, bool le, UnitCounts& c) {
  for (std::size_t k = from; k < to; ++k) {
    const unsigned a = p[2 * k], b = p[2 * k + 1];
    const unsigned u = le ? (a | (b << 8)) : ((a << 8) | b);
    const bool low = u >= 0xDC00 && u <= 0xDFFF;
    if (c.wantLow != low) ++c.strays;  // a lone high surrogate, or a lone low one
    c.wantLow = u >= 0xD800 && u <= 0xDBFF;
    if (u == 0x0A || u == 0x0D) c.lineEnd = true;
    if (u < 0x20 && (u < 0x09 || u > 0x0D)) ++c.strays;
    if (u >= 0xFFFE) ++c.strays;
    const unsigned high = u >> 8;
    if (high == 0x0A || high == 0x0D) ++c.strays;
  }
}

// Eight units at a time are let through when none of them is a surrogate or a stray;
// the others are counted one by one.
bool ReadsAsText(const unsigned char* p, std::size_t units, bool le, std::size_t maxStrays,
                 UnitCounts& c) {
  std::size_t k = 0;
#if defined(PD_SIMD_X86)
  if (ActiveSimdLevel() != SimdLevel::kScalar) {
    const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i below9 = _mm_set1_epi16(static_cast<short>(0x8009));
    const __m128i above13 = _mm_set1_epi16(static_cast<short>(0x800D));
    const __m128i below32 = _mm_set1_epi16(static_cast<short>(0x8020));
    const __m128i lf = _mm_set1_epi16(0x0A), cr = _mm_set1_epi16(0x0D);
    const __m128i surrogateBits = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    const __m128i ones = _mm_set1_epi16(-1), one = _mm_set1_epi16(1);
    for (; k + 8 <= units; k += 8) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * k));
      if (!le) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
      const __m128i b = _mm_xor_si128(v, bias);  // signed compares order it as unsigned
      const __m128i control = _mm_or_si128(
          _mm_cmplt_epi16(b, below9),
          _mm_and_si128(_mm_cmpgt_epi16(b, above13), _mm_cmplt_epi16(b, below32)));
      const __m128i high = _mm_srli_epi16(v, 8);
      const __m128i odd = _mm_or_si128(
          _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi16(high, lf), _mm_cmpeq_epi16(high, cr))),
          _mm_or_si128(_mm_cmpeq_epi16(_mm_and_si128(v, surrogateBits), surrogate),
                       _mm_cmpeq_epi16(_mm_or_si128(v, one), ones)));
      if (!_mm_movemask_epi8(odd)) {
        if (!c.lineEnd)
          c.lineEnd = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, lf), _mm_cmpeq_epi16(v, cr)));
        if (c.wantLow) {
          ++c.strays;
          c.wantLow = false;
        }
      } else {
        CountUnits(p, k, k + 8, le, c);
      }
      if (c.strays > maxStrays) return false;
    }
  }
#endif
  CountUnits(p, k, units, le, c);
  // A high surrogate at the very end is cut by the sample.
  return c.strays <= maxStrays;
}

}  // namespace

Encoding Utf16Reading(const unsigned char* p, std::size_t n) {
  n &= ~std::size_t{1};
  const std::size_t units = n / 2;
  const NulCounts nuls = CountNuls(p, n);
  // The order whose high halves hold the NULs: at odd offsets little-endian.
  const bool le = nuls.odd > nuls.even;
  const std::size_t high = le ? nuls.odd : nuls.even, low = le ? nuls.even : nuls.odd;
  if (high < 2 || high < 2 * low) return Encoding::Undecided;
  UnitCounts c;
  if (!ReadsAsText(p, units, le, units / 64, c)) return Encoding::Undecided;
  if (!c.lineEnd && 2 * high < units) return Encoding::Undecided;
  return le ? Encoding::Utf16Le : Encoding::Utf16Be;
}

}  // namespace pd::search::engine
