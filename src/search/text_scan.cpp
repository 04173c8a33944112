#include "search/text_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pd::search {

const char16_t* FindLineEnd(const char16_t* p, const char16_t* e) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi16(u'\r');
  const __m128i lf = _mm_set1_epi16(u'\n');
  while (e - p >= 8) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)));
    if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    p += 8;
  }
#endif
  while (p < e && !IsLineEndUnit(*p)) ++p;
  return p;
}

std::uint64_t CountLineEnds(const char16_t* p, const char16_t* e) {
  std::uint64_t ends = 0, pairs = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi16(u'\r');
  const __m128i lf = _mm_set1_epi16(u'\n');
  // Lane counters: a compare gives -1 per lane, subtracting it counts. Each lane holds
  // at most 0x7FFF before the counters are added up. p[8] is read as the unit after the
  // vector, so a whole vector needs 9 units.
  while (e - p >= 9) {
    __m128i endsAcc = _mm_setzero_si128(), pairsAcc = _mm_setzero_si128();
    for (int round = 0; round < 0x7FFF && e - p >= 9; ++round, p += 8) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
      __m128i isCr = _mm_cmpeq_epi16(v, cr);
      endsAcc = _mm_sub_epi16(endsAcc, _mm_or_si128(isCr, _mm_cmpeq_epi16(v, lf)));
      pairsAcc = _mm_sub_epi16(pairsAcc, _mm_and_si128(isCr, _mm_cmpeq_epi16(next, lf)));
    }
    alignas(16) std::uint16_t lanes[8], pairLanes[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), endsAcc);
    _mm_store_si128(reinterpret_cast<__m128i*>(pairLanes), pairsAcc);
    for (int k = 0; k < 8; ++k) {
      ends += lanes[k];
      pairs += pairLanes[k];
    }
  }
#endif
  for (; p < e; ++p) {
    if (*p == u'\n') {
      ++ends;
    } else if (*p == u'\r') {
      ++ends;
      if (p + 1 < e && p[1] == u'\n') ++pairs;
    }
  }
  return ends - pairs;
}

namespace {
// A rough rank of how common a unit is in text: higher is more common.
int Commonness(char16_t u) {
  static const char kCommon[] = " etaoinsrhldcumfpgwybvkxjqz_ETAOINSRHLDCUMFPGWYBVKXJQZ(){};,.=*/-0123456789\t";
  if (u < 0x80) {
    for (int i = 0; kCommon[i]; ++i)
      if (kCommon[i] == static_cast<char>(u)) return 200 - i;
    return 50;
  }
  return 10;
}
}  // namespace

NeedleFinder::NeedleFinder(TextView needle) : needle_(needle) {
  if (needle_.empty()) return;
  std::size_t best = 0;
  for (std::size_t i = 1; i < needle_.size(); ++i)
    if (Commonness(needle_[i]) < Commonness(needle_[best])) best = i;
  std::size_t second = best == 0 && needle_.size() > 1 ? needle_.size() - 1 : 0;
  for (std::size_t i = 0; i < needle_.size(); ++i) {
    if (i == best) continue;
    if (second == best || Commonness(needle_[i]) < Commonness(needle_[second])) second = i;
  }
  i1_ = best < second ? best : second;
  i2_ = best < second ? second : best;
}

}  // namespace pd::search
