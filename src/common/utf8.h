#pragma once
// UTF-8 to UTF-16, and widening ASCII bytes: inline, as the file decoder's loops run
// through them for every byte of a file.
#include <cstddef>

#include "common/simd_level.h"

#if defined(PD_SIMD_X86)
#include <emmintrin.h>
#endif

namespace pd {

// Writes the code point as one UTF-16 unit, or as a surrogate pair from U+10000 on;
// gives the position after it.
inline char16_t* PutCodePoint(char32_t cp, char16_t* out) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    *out++ = static_cast<char16_t>(cp);
  }
  return out;
}

// Widens the ASCII run at the start of p[0..n) into out; gives its length.
inline std::size_t WidenAscii(const unsigned char* p, std::size_t n, char16_t* out) {
  std::size_t i = 0;
#if defined(PD_SIMD_X86)
  const bool vectors = ActiveSimdLevel() != SimdLevel::kScalar;
  while (vectors && i + 16 <= n) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    int high = _mm_movemask_epi8(v);
    if (high != 0) {
      int k = __builtin_ctz(static_cast<unsigned>(high));
      for (int j = 0; j < k; ++j) out[i + j] = p[i + j];
      return i + k;
    }
    __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
    i += 16;
  }
#endif
  while (i < n && p[i] < 0x80) {
    out[i] = p[i];
    ++i;
  }
  return i;
}

// Length of the valid UTF-8 sequence at p (1..4), 0 when p starts no valid sequence
// (an overlong form, a surrogate, past U+10FFFF or a stray byte), or -1 when the bytes
// end inside a sequence that could still become valid. n is at least 1.
inline int Utf8SequenceLength(const unsigned char* p, std::size_t n) {
  unsigned char b = p[0];
  if (b < 0x80) return 1;
  int need;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    need = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (int k = 1; k < need; ++k) {
    if (static_cast<std::size_t>(k) >= n) return -1;
    unsigned char c = p[k];
    if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) return 0;
  }
  return need;
}

struct Utf8Progress {
  std::size_t read;     // bytes consumed from the front of the input
  std::size_t written;  // units written to out
};

// Decodes UTF-8 from p[0..n) into out, which needs room for n units. Each byte that
// starts no valid sequence gives one U+FFFD. Without `last`, a sequence cut at the end is
// left unread, for the caller to pass again in front of the next bytes; with it, its
// first byte gives U+FFFD like any other.
inline Utf8Progress DecodeUtf8(const unsigned char* p, std::size_t n, bool last, char16_t* out) {
  std::size_t i = 0;
  char16_t* o = out;
  while (i < n) {
    if (p[i] < 0x80) {
      std::size_t run = WidenAscii(p + i, n - i, o);
      i += run;
      o += run;
      continue;
    }
    int len = Utf8SequenceLength(p + i, n - i);
    if (len < 0 && !last) break;
    if (len <= 0) {
      *o++ = 0xFFFD;
      ++i;
      continue;
    }
    char32_t cp;
    const unsigned char* s = p + i;
    if (len == 2) {
      cp = (char32_t(s[0] & 0x1F) << 6) | (s[1] & 0x3F);
    } else if (len == 3) {
      cp = (char32_t(s[0] & 0x0F) << 12) | (char32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    } else {
      cp = (char32_t(s[0] & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12) |
           (char32_t(s[2] & 0x3F) << 6) | (s[3] & 0x3F);
    }
    o = PutCodePoint(cp, o);
    i += static_cast<std::size_t>(len);
  }
  return {i, static_cast<std::size_t>(o - out)};
}

}  // namespace pd
