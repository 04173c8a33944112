#include "search/engine/file_decoder.h"

#include "common/codepage_table.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pd::search::engine {

namespace {

// Widens the ASCII run at the start of p[0..n) into out; returns its length.
std::size_t WidenAscii(const unsigned char* p, std::size_t n, char16_t* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  while (i + 16 <= n) {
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

enum class SampleVerdict { Utf8, NotUtf8, TooShort };

// Judges whether the bytes from the first non-ASCII byte on are UTF-8.
SampleVerdict JudgeSample(const unsigned char* p, std::size_t n, bool last, std::size_t size) {
  if (!last && n < size) return SampleVerdict::TooShort;
  if (n > size) n = size;
  bool complete = false;
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    int len = Utf8SequenceLength(p + i, n - i);
    if (len == 0) return SampleVerdict::NotUtf8;
    if (len < 0) break;  // cut at the end of the sample: no evidence either way
    complete = true;
    i += static_cast<std::size_t>(len);
  }
  return complete ? SampleVerdict::Utf8 : SampleVerdict::NotUtf8;
}

}  // namespace

int Utf8SequenceLength(const unsigned char* p, std::size_t n) {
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

Utf8Progress DecodeUtf8(const unsigned char* p, std::size_t n, bool last, char16_t* out) {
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
    if (cp >= 0x10000) {
      cp -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(cp);
    }
    i += static_cast<std::size_t>(len);
  }
  return {i, static_cast<std::size_t>(o - out)};
}

FileDecoder::FileDecoder(std::size_t sampleBytes)
    : codePageIsUtf8_(codepage::DecodeTable::System().IsUtf8()),
      codePageAsciiSame_(codepage::DecodeTable::System().AsciiSame()),
      sampleBytes_(sampleBytes ? sampleBytes : 1) {}

FileDecoder::Progress FileDecoder::Decode(const unsigned char* p, std::size_t n, bool last,
                                          char16_t* out) {
  std::size_t skipped = 0;
  if (!sawBomCheck_) {
    if (n < 3 && !last) return {0, 0};
    sawBomCheck_ = true;
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
      encoding_ = Encoding::Utf8;
      skipped = 3;
    } else if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
      encoding_ = Encoding::Utf16Le;
      skipped = 2;
    } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
      encoding_ = Encoding::Utf16Be;
      skipped = 2;
    }
    p += skipped;
    n -= skipped;
  }
  std::size_t written = 0;
  std::size_t read = 0;
  if (encoding_ == Encoding::Undecided) {
    if (!codePageAsciiSame_) encoding_ = Encoding::CodePage;
  }
  if (encoding_ == Encoding::Undecided) {
    read = WidenAscii(p, n, out);
    written = read;
    if (read == n) return {skipped + read, written};
    switch (JudgeSample(p + read, n - read, last, sampleBytes_)) {
      case SampleVerdict::TooShort:
        return {skipped + read, written};
      case SampleVerdict::Utf8:
        encoding_ = Encoding::Utf8;
        break;
      case SampleVerdict::NotUtf8:
        encoding_ = Encoding::CodePage;
        break;
    }
  }
  const unsigned char* q = p + read;
  std::size_t left = n - read;
  char16_t* o = out + written;
  switch (encoding_) {
    case Encoding::Utf8: {
      auto r = DecodeUtf8(q, left, last, o);
      read += r.read;
      written += r.written;
      break;
    }
    case Encoding::CodePage: {
      if (codePageIsUtf8_) {
        auto r = DecodeUtf8(q, left, last, o);
        read += r.read;
        written += r.written;
      } else {
        auto r = codepage::DecodeTable::System().Decode(q, left, last, o);
        read += r.read;
        written += r.written;
      }
      break;
    }
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
      bool le = encoding_ == Encoding::Utf16Le;
      std::size_t pairs = left / 2;
      for (std::size_t k = 0; k < pairs; ++k) {
        unsigned a = q[2 * k], b = q[2 * k + 1];
        o[k] = static_cast<char16_t>(le ? (a | (b << 8)) : ((a << 8) | b));
      }
      read += pairs * 2;
      written += pairs;
      if (last && (left & 1)) {
        out[written++] = 0xFFFD;
        ++read;
      }
      break;
    }
    case Encoding::Undecided:
      break;
  }
  return {skipped + read, written};
}

}  // namespace pd::search::engine
