#include "search/engine/encoding_judge.h"

#include <cstring>

#include "common/simd_level.h"
#include "common/utf8.h"
#include "search/engine/raw_scan.h"

#if defined(PD_SIMD_X86)
#include <emmintrin.h>
#endif

namespace pd::search::engine {

namespace {

bool IsEucByte(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }

// Whether units [from, to) of p read as text, the unit before `from` being a high
// surrogate when wantLow is set (it is left so for the unit after).
bool CleanUnits(const unsigned char* p, std::size_t from, std::size_t to, bool le, bool& wantLow) {
  for (std::size_t k = from; k < to; ++k) {
    const unsigned a = p[2 * k], b = p[2 * k + 1];
    const unsigned u = le ? (a | (b << 8)) : ((a << 8) | b);
    const bool low = u >= 0xDC00 && u <= 0xDFFF;
    if (wantLow != low) return false;
    wantLow = u >= 0xD800 && u <= 0xDBFF;
    if (u < 0x20 && (u < 0x09 || u > 0x0D)) return false;
    if (u >= 0xFFFE) return false;
    const unsigned high = u >> 8;
    if (high == 0x0A || high == 0x0D) return false;
  }
  return true;
}

// Whether the UTF-16 units of p[0, n) in one byte order read as text. Eight units at a
// time are let through when none of them is a surrogate or one of the units that may
// not be there; the others are looked at one by one.
bool CleanUtf16(const unsigned char* p, std::size_t n, bool le) {
  const std::size_t units = n / 2;
  bool wantLow = false;  // the unit before was a high surrogate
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
        if (wantLow) return false;
        continue;
      }
      if (!CleanUnits(p, k, k + 8, le, wantLow)) return false;
    }
  }
#endif
  // A high surrogate at the very end is cut by the sample.
  return CleanUnits(p, k, units, le, wantLow);
}

}  // namespace

Encoding Utf16Reading(const unsigned char* p, std::size_t n) {
  n &= ~std::size_t{1};
  std::size_t evenNuls = 0, oddNuls = 0;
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
      evenNuls += sum(_mm_and_si128(acc, lowHalves));
      oddNuls += sum(_mm_srli_epi16(acc, 8));
    }
  }
#endif
  for (; i < n; i += 2) {
    evenNuls += p[i] == 0;
    oddNuls += p[i + 1] == 0;
  }
  // One NUL is no pattern: a stray one in a one-byte text would read as UTF-16 too.
  const bool le = oddNuls >= 2 && oddNuls > evenNuls && CleanUtf16(p, n, true);
  const bool be = evenNuls >= 2 && evenNuls > oddNuls && CleanUtf16(p, n, false);
  return le ? Encoding::Utf16Le : be ? Encoding::Utf16Be : Encoding::Undecided;
}

FileStart JudgeFileStart(const unsigned char* p, std::size_t n, std::size_t sample) {
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return {Encoding::Utf8, 3};
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return {Encoding::Utf16Le, 2};
  if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return {Encoding::Utf16Be, 2};
  const std::size_t look = n < sample ? n : sample;
  if (!std::memchr(p, 0, look)) return {};
  const Encoding reading = Utf16Reading(p, look);
  if (reading == Encoding::Undecided) return {Encoding::Undecided, 0, true};
  return {reading, 0};
}

int JisEscapeLength(const unsigned char* p, std::size_t n, bool last) {
  auto at = [&](std::size_t k) { return k < n ? p[k] : -1; };
  const int cut = last ? 0 : -1;
  switch (at(1)) {
    case -1:
      return cut;
    case '(': {
      int c = at(2);
      if (c < 0) return cut;
      return c == 'B' || c == 'J' || c == 'I' ? 3 : 0;
    }
    case '$': {
      int c = at(2);
      if (c < 0) return cut;
      if (c == '@' || c == 'B') return 3;
      if (c != '(') return 0;
      int d = at(3);
      if (d < 0) return cut;
      return d == '@' || d == 'B' || d == 'D' ? 4 : 0;
    }
    default:
      return 0;
  }
}

DecidingByte FindDecidingByte(const unsigned char* p, std::size_t from, std::size_t to,
                              std::size_t have, bool last, bool escapes) {
  using Kind = DecidingByte::Kind;
  for (std::size_t f = from;; ++f) {
    f = static_cast<std::size_t>(
        (escapes ? FindNonAsciiOrEscape(p + f, p + to) : FindNonAscii(p + f, p + to)) - p);
    if (f == to) return {Kind::None, to};
    if (p[f] != kEscape) return {Kind::NonAscii, f};
    const int len = JisEscapeLength(p + f, have - f, last);
    if (len < 0) return {Kind::CutEscape, f};
    if (len > 0) return {Kind::JisEscape, f};
  }
}

bool SampleIsEucJp(const unsigned char* p, std::size_t n) {
  std::size_t chars = 0, kana = 0;
  bool beyondHalfWidth = false;  // a byte that Shift-JIS would not read as half-width katakana
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      i = static_cast<std::size_t>(FindNonAscii(p + i, p + n) - p);
      continue;
    }
    std::size_t len = b == 0x8F ? 3 : 2;
    if (b != 0x8E && b != 0x8F && !IsEucByte(b)) return false;
    if (i + len > n) break;  // cut at the end of the sample
    for (std::size_t k = 1; k < len; ++k)
      if (!IsEucByte(p[i + k]) || (b == 0x8E && p[i + k] > 0xDF)) return false;
    for (std::size_t k = 0; k < len; ++k)
      if (p[i + k] < 0xA1 || p[i + k] > 0xDF) beyondHalfWidth = true;
    ++chars;
    kana += b == 0xA4 || b == 0xA5;
    i += len;
  }
  return chars > 0 && (beyondHalfWidth || 2 * kana >= chars);
}

Encoding JudgeSample(const unsigned char* p, std::size_t n, bool euc) {
  bool complete = false;
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      i = static_cast<std::size_t>(FindNonAscii(p + i, p + n) - p);
      continue;
    }
    int len = Utf8SequenceLength(p + i, n - i);
    if (len == 0) {
      complete = false;
      break;
    }
    if (len < 0) break;  // cut at the end of the sample: no evidence either way
    complete = true;
    i += static_cast<std::size_t>(len);
  }
  if (complete) return Encoding::Utf8;
  if (euc && SampleIsEucJp(p, n)) return Encoding::EucJp;
  return Encoding::CodePage;
}

}  // namespace pd::search::engine
