#include "search/engine/text_scan.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "common/simd_level.h"
#include "search/engine/commonness.h"

#if defined(PD_SIMD_X86)
#include <emmintrin.h>
#endif

namespace pd::search::engine {

const char16_t* FindLineEnd(const char16_t* p, const char16_t* e) {
#if defined(PD_SIMD_X86)
  const __m128i cr = _mm_set1_epi16(u'\r');
  const __m128i lf = _mm_set1_epi16(u'\n');
  const bool vectors = ActiveSimdLevel() != SimdLevel::kScalar;
  while (vectors && e - p >= 8) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)));
    if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    p += 8;
  }
#endif
  while (p < e && !IsLineEndUnit(*p)) ++p;
  return p;
}

namespace {

std::uint64_t CountLineEndsScalar(const char16_t* p, const char16_t* e) {
  std::uint64_t ends = 0;
  for (; p < e; ++p) {
    if (*p == u'\n') {
      ++ends;
    } else if (*p == u'\r') {
      if (!(p + 1 < e && p[1] == u'\n')) ++ends;  // a CR LF pair counts at its LF
    }
  }
  return ends;
}

#if defined(PD_SIMD_X86)
std::uint64_t SumLanes(__m128i acc) {
  alignas(16) std::uint16_t lanes[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
  std::uint64_t sum = 0;
  for (auto l : lanes) sum += l;
  return sum;
}
#endif

}  // namespace

// Every LF ends a line, and so does every CR that no LF follows: the ends are the LFs and
// the CRs less the CR LF pairs, all three counted eight units at a time.
std::uint64_t CountLineEnds(const char16_t* p, const char16_t* e) {
  std::uint64_t ends = 0;
#if defined(PD_SIMD_X86)
  const __m128i cr = _mm_set1_epi16(u'\r');
  const __m128i lf = _mm_set1_epi16(u'\n');
  constexpr std::ptrdiff_t kBlock = 8 * 4096;  // lane counters stay below 0x7FFF
  const bool vectors = ActiveSimdLevel() != SimdLevel::kScalar;
  // Each step also reads the unit after its eight, for the pairs.
  while (vectors && e - p >= 9) {
    const char16_t* blockEnd = p + std::min<std::ptrdiff_t>(kBlock, (e - p - 1) & ~std::ptrdiff_t{7});
    __m128i lfAcc = _mm_setzero_si128(), crAcc = _mm_setzero_si128(), pairAcc = _mm_setzero_si128();
    for (const char16_t* q = p; q < blockEnd; q += 8) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
      __m128i isCr = _mm_cmpeq_epi16(v, cr);
      lfAcc = _mm_sub_epi16(lfAcc, _mm_cmpeq_epi16(v, lf));
      crAcc = _mm_sub_epi16(crAcc, isCr);
      pairAcc = _mm_sub_epi16(pairAcc, _mm_and_si128(isCr, _mm_cmpeq_epi16(w, lf)));
    }
    ends += SumLanes(lfAcc) + SumLanes(crAcc) - SumLanes(pairAcc);
    p = blockEnd;
  }
#endif
  return ends + CountLineEndsScalar(p, e);
}

NeedleFinder::NeedleFinder(Text needle) : needle_(std::move(needle)) {
  std::tie(i1_, i2_) =
      ProbePlaces(needle_.size(), [&](std::size_t i) { return UnitCommonness(needle_[i]); });
}

}  // namespace pd::search::engine
