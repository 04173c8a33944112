#include "search/engine/multibyte_judge.h"

#include <bit>

#include "common/utf8.h"
#include "search/engine/raw_scan.h"

namespace pd::search::engine {

namespace {

bool IsEucByte(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }
bool IsHalfWidthByte(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }

// Whether at most one unit in 32 is broken (none when there are fewer than 32).
bool FewBroken(std::size_t broken, std::size_t good) { return broken * 32 <= good; }
// Whether that can't hold any more with `left` bytes to read, each pair of which may be
// one more good unit: a file of another encoding is given up on soon.
bool TooManyBroken(std::size_t broken, std::size_t good, std::size_t left) {
  return !FewBroken(broken, good + left / 2);
}

// The script of a two-byte UTF-8 character, as a bit; 0 for Latin and the signs.
unsigned ScriptBit(char32_t cp) {
  if (cp >= 0x370 && cp <= 0x3FF) return 1;  // Greek
  if (cp >= 0x400 && cp <= 0x52F) return 2;  // Cyrillic
  if (cp >= 0x530 && cp <= 0x58F) return 4;  // Armenian
  if (cp >= 0x590 && cp <= 0x5FF) return 8;  // Hebrew
  if (cp >= 0x600 && cp <= 0x6FF) return 16;  // Arabic
  return 0;
}

// Marks that Shift-JIS half-width katakana put after a letter: ﾞ after ｳ, ｶ-ﾄ, ﾊ-ﾎ, ﾜ,
// ｦ; ﾟ after ﾊ-ﾎ.
bool TakesVoicedMark(unsigned char b) {
  return b == 0xB3 || (b >= 0xB6 && b <= 0xC4) || (b >= 0xCA && b <= 0xCE) || b == 0xDC || b == 0xA6;
}
bool TakesSemiVoicedMark(unsigned char b) { return b >= 0xCA && b <= 0xCE; }
bool IsHalfWidthLetter(unsigned char b) { return b >= 0xA6 && b <= 0xDD && b != 0xB0; }

}  // namespace

bool SampleReadsAsUtf8(const unsigned char* p, std::size_t n) {
  std::size_t sequences = 0, broken = 0;
  bool halfWidthBytes = true, rareScript = false;
  unsigned scripts = 0;
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      i = static_cast<std::size_t>(FindNonAscii(p + i, p + n) - p);
      continue;
    }
    const int len = Utf8SequenceLength(p + i, n - i);
    if (len < 0) break;  // cut at the end of the sample
    if (len == 0) {
      if (TooManyBroken(++broken, sequences, n - i)) return false;
      halfWidthBytes = halfWidthBytes && IsHalfWidthByte(p[i]);
      ++i;
      continue;
    }
    ++sequences;
    for (int k = 0; k < len; ++k) halfWidthBytes = halfWidthBytes && IsHalfWidthByte(p[i + k]);
    if (len == 2) {
      const char32_t cp = (char32_t(p[i] & 0x1F) << 6) | (p[i + 1] & 0x3F);
      rareScript = rareScript || cp >= 0x700;
      scripts |= ScriptBit(cp);
    }
    i += static_cast<std::size_t>(len);
  }
  if (!sequences || !FewBroken(broken, sequences)) return false;
  return !(halfWidthBytes && (rareScript || std::popcount(scripts) >= 2));
}

bool SampleIsEucJp(const unsigned char* p, std::size_t n) {
  std::size_t chars = 0, kana = 0, broken = 0;
  bool beyondHalfWidth = false;  // a byte that Shift-JIS would not read as half-width katakana
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      i = static_cast<std::size_t>(FindNonAscii(p + i, p + n) - p);
      continue;
    }
    const std::size_t len = b == 0x8F ? 3 : 2;
    bool valid = b == 0x8E || b == 0x8F || IsEucByte(b);
    if (valid && i + len > n) break;  // cut at the end of the sample
    for (std::size_t k = 1; valid && k < len; ++k)
      valid = IsEucByte(p[i + k]) && !(b == 0x8E && p[i + k] > 0xDF);
    if (!valid) {
      if (TooManyBroken(++broken, chars, n - i)) return false;
      ++i;  // read again from the byte after
      continue;
    }
    for (std::size_t k = 0; k < len; ++k) beyondHalfWidth = beyondHalfWidth || !IsHalfWidthByte(p[i + k]);
    ++chars;
    kana += b == 0xA4 || b == 0xA5;
    i += len;
  }
  if (!chars || !FewBroken(broken, chars)) return false;
  if (beyondHalfWidth || 2 * kana >= chars) return true;
  return !broken && !HalfWidthReadingPlausible(p, n);
}

bool HalfWidthReadingPlausible(const unsigned char* p, std::size_t n) {
  std::size_t goodMarks = 0, badMarks = 0, longVowels = 0, runs = 0;
  unsigned char before = 0;  // the byte before, 0 at a run's start
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char b = p[i];
    if (!IsHalfWidthByte(b)) {
      before = 0;
      continue;
    }
    if (!before) ++runs;
    if (b == 0xDE) (TakesVoicedMark(before) ? goodMarks : badMarks)++;
    if (b == 0xDF) (TakesSemiVoicedMark(before) ? goodMarks : badMarks)++;
    if (b == 0xB0 && (IsHalfWidthLetter(before) || before == 0xDE || before == 0xDF)) ++longVowels;
    before = b;
  }
  if (goodMarks + longVowels > badMarks) return true;
  if (badMarks >= 2) return false;
  return goodMarks + longVowels + badMarks > 0 || runs < 4;
}

}  // namespace pd::search::engine
