#include "search/engine/case_table.h"

#include <memory>

#include "common/simd_level.h"

#if defined(PD_SIMD_X86)
#include <emmintrin.h>
#endif

namespace pd::search::engine {

const UpperTable& SystemUpperTable() {
  static const std::unique_ptr<UpperTable> table = [] {
    auto t = std::make_unique<UpperTable>();
    detail::FillUpperTable(t->upper);
    bool plain = true;
    for (char16_t u = 0; u < 0x80; ++u) {
      char16_t want = (u >= u'a' && u <= u'z') ? static_cast<char16_t>(u - 0x20) : u;
      if (t->upper[u] != want) plain = false;
    }
    t->asciiPlain = plain;
    return t;
  }();
  return *table;
}

void FoldUpper(const UpperTable& table, const char16_t* src, std::size_t n, char16_t* dst) {
  std::size_t i = 0;
#if defined(PD_SIMD_X86)
  if (table.asciiPlain && ActiveSimdLevel() != SimdLevel::kScalar) {
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i beforeA = _mm_set1_epi16(u'a' - 1);
    const __m128i afterZ = _mm_set1_epi16(u'z' + 1);
    const __m128i delta = _mm_set1_epi16(0x20);
    while (i + 8 <= n) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) !=
          0xFFFF) {
        for (std::size_t k = 0; k < 8; ++k) dst[i + k] = table.upper[src[i + k]];
      } else {
        __m128i lower = _mm_and_si128(_mm_cmpgt_epi16(v, beforeA), _mm_cmplt_epi16(v, afterZ));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_sub_epi16(v, _mm_and_si128(lower, delta)));
      }
      i += 8;
    }
  }
#endif
  for (; i < n; ++i) dst[i] = table.upper[src[i]];
}

}  // namespace pd::search::engine
