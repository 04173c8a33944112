#include "search/engine/width_kana_fold.h"

#include <memory>

#include "common/simd_level.h"
#include "search/engine/case_table.h"

#if defined(PD_SIMD_X86)
#include <emmintrin.h>
#endif

namespace pd::search::engine {

namespace {

constexpr char16_t kHalfVoiced = 0xFF9E;      // ﾞ
constexpr char16_t kHalfSemiVoiced = 0xFF9F;  // ﾟ

// U+FF61-FF9F by their full-width forms.
constexpr char16_t kHalfWidthKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3,  // ｡｢｣､･ｦｧｨ
    0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC,  // ｩｪｫｬｭｮｯｰ
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF,  // ｱｲｳｴｵｶｷｸ
    0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF,  // ｹｺｻｼｽｾｿﾀ
    0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD,  // ﾁﾂﾃﾄﾅﾆﾇﾈ
    0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF,  // ﾉﾊﾋﾌﾍﾎﾏﾐ
    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA,  // ﾑﾒﾓﾔﾕﾖﾗﾘ
    0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,          // ﾙﾚﾛﾜﾝﾞﾟ
};
static_assert(sizeof kHalfWidthKana / sizeof kHalfWidthKana[0] == 0xFF9F - 0xFF61 + 1);

bool IsHalfWidthKana(char16_t u) { return u >= 0xFF61 && u <= 0xFF9F; }

}  // namespace

char16_t FoldWidthKanaUnit(char16_t u) {
  if (u >= 0xFF01 && u <= 0xFF5E) return static_cast<char16_t>(u - 0xFEE0);
  if (u == 0x3000) return u' ';
  if (IsHalfWidthKana(u)) return kHalfWidthKana[u - 0xFF61];
  if (u >= 0x3041 && u <= 0x3096) return static_cast<char16_t>(u + 0x60);
  if (u == 0x309D || u == 0x309E) return static_cast<char16_t>(u + 0x60);
  return u;
}

char16_t JoinHalfWidthVoiced(char16_t letter, char16_t mark) {
  if (mark != kHalfVoiced && mark != kHalfSemiVoiced) return 0;
  if (!IsHalfWidthKana(letter)) return 0;
  const char16_t full = kHalfWidthKana[letter - 0xFF61];
  if (mark == kHalfVoiced) {
    // カ..ト (their voiced forms follow them; ッ is no letter of the row) and ハ..ホ.
    if ((full >= 0x30AB && full <= 0x30C8 && full != 0x30C3) ||
        (full >= 0x30CF && full <= 0x30DB && (full - 0x30CF) % 3 == 0))
      return static_cast<char16_t>(full + 1);
    if (full == 0x30A6) return 0x30F4;  // ヴ
    if (full == 0x30EF) return 0x30F7;  // ヷ
    if (full == 0x30F2) return 0x30FA;  // ヺ
    return 0;
  }
  if (full >= 0x30CF && full <= 0x30DB && (full - 0x30CF) % 3 == 0)
    return static_cast<char16_t>(full + 2);  // パ..ポ
  return 0;
}

const FoldTable* FoldTable::For(bool ignoreCase, bool widthKana) {
  if (!ignoreCase && !widthKana) return nullptr;
  auto make = [](bool upper, bool width) {
    std::unique_ptr<FoldTable> t(new FoldTable);
    const char16_t* up = upper ? SystemUpperTable().upper : nullptr;
    for (unsigned u = 0; u < 0x10000; ++u) {
      auto c = static_cast<char16_t>(u);
      if (width) c = FoldWidthKanaUnit(c);
      if (up) c = up[c];
      t->to_[u] = c;
    }
    t->joins_ = width;
    bool same = true, upperOnly = true;
    for (char16_t u = 0; u < 0x80; ++u) {
      char16_t big = (u >= u'a' && u <= u'z') ? static_cast<char16_t>(u - 0x20) : u;
      same &= t->to_[u] == u;
      upperOnly &= t->to_[u] == big;
    }
    t->asciiSame_ = same;
    t->asciiUpper_ = upperOnly;
    return t;
  };
  if (ignoreCase && widthKana) {
    static const std::unique_ptr<FoldTable> both = make(true, true);
    return both.get();
  }
  if (widthKana) {
    static const std::unique_ptr<FoldTable> width = make(false, true);
    return width.get();
  }
  static const std::unique_ptr<FoldTable> upper = make(true, false);
  return upper.get();
}

std::size_t FoldUnits(const FoldTable& table, const char16_t* src, std::size_t n, char16_t* dst,
                      std::vector<std::size_t>* joins) {
  if (joins) joins->clear();
  const char16_t* to = table.units();
  std::size_t i = 0, k = 0;
#if defined(PD_SIMD_X86)
  const bool vectors = (table.asciiUpper() || table.asciiSame()) &&
                       ActiveSimdLevel() != SimdLevel::kScalar;
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i beforeA = _mm_set1_epi16(u'a' - 1);
  const __m128i afterZ = _mm_set1_epi16(u'z' + 1);
  const __m128i delta = _mm_set1_epi16(table.asciiUpper() ? 0x20 : 0);
#endif
  while (i < n) {
#if defined(PD_SIMD_X86)
    // Eight ASCII units at a time (the text's own letters and signs, most of most files).
    if (vectors) {
      while (i + 8 <= n) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128());
        if (_mm_movemask_epi8(ascii) != 0xFFFF) break;
        __m128i lower = _mm_and_si128(_mm_cmpgt_epi16(v, beforeA), _mm_cmplt_epi16(v, afterZ));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k),
                         _mm_sub_epi16(v, _mm_and_si128(lower, delta)));
        i += 8;
        k += 8;
      }
      if (i >= n) break;
    }
#endif
    // One unit, or eight when the vectors can't take them.
    for (std::size_t stop = i + 8 < n ? i + 8 : n; i < stop; ++i, ++k) {
      const char16_t u = src[i];
      if (table.joins() && IsHalfWidthKana(u) && i + 1 < n) {
        if (char16_t joined = JoinHalfWidthVoiced(u, src[i + 1])) {
          dst[k] = to[joined];
          if (joins) joins->push_back(k);
          ++i;
          continue;
        }
      }
      dst[k] = to[u];
    }
  }
  return k;
}

std::size_t JoinedLength(TextView text) {
  std::size_t joined = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (IsHalfWidthKana(text[i]) && JoinHalfWidthVoiced(text[i], text[i + 1])) ++joined, ++i;
  return text.size() - joined;
}

}  // namespace pd::search::engine
