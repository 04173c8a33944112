#include "search/engine/encoding_judge.h"

#include <cstring>

#include "search/engine/multibyte_judge.h"
#include "search/engine/raw_scan.h"
#include "search/engine/utf16_judge.h"

namespace pd::search::engine {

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

bool SampleIsIso2022Jp(const unsigned char* p, std::size_t n) {
  if (FindNonAscii(p, p + n) != p + n) return false;
  for (const unsigned char* e = p; (e = static_cast<const unsigned char*>(
                                        std::memchr(e, kEscape, static_cast<std::size_t>(p + n - e))));
       ++e) {
    const std::size_t left = static_cast<std::size_t>(p + n - e);
    const int len = JisEscapeLength(e, left, true);
    if (len > 0 && (e[1] == '$' || e[2] == 'I')) return true;
  }
  return false;
}

Encoding JudgeSample(const unsigned char* p, std::size_t n, bool euc) {
  if (SampleReadsAsUtf8(p, n)) return Encoding::Utf8;
  if (euc && SampleIsEucJp(p, n)) return Encoding::EucJp;
  return Encoding::CodePage;
}

OpenEncoding DecideOpenEncoding(const unsigned char* p, std::size_t from, std::size_t to,
                                std::size_t have, bool last, bool textRules,
                                std::size_t sampleBytes, bool& escapesText) {
  using Kind = DecidingByte::Kind;
  for (;;) {
    const DecidingByte d = FindDecidingByte(p, from, to, have, last, textRules && !escapesText);
    const std::size_t f = d.at;
    if (d.kind == Kind::None) return {OpenEncoding::Kind::Open, f};
    if (d.kind == Kind::CutEscape || (have - f < sampleBytes && !last))
      return {OpenEncoding::Kind::Waits, f};
    const std::size_t sample = have - f < sampleBytes ? have - f : sampleBytes;
    if (d.kind == Kind::NonAscii)
      return {OpenEncoding::Kind::Decided, f, JudgeSample(p + f, sample, textRules)};
    if (SampleIsIso2022Jp(p + f, sample))
      return {OpenEncoding::Kind::Decided, f, Encoding::Iso2022Jp};
    escapesText = true;  // looked for again from the same byte, as a character
    from = f;
  }
}

}  // namespace pd::search::engine
