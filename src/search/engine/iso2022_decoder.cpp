/*
 * Turns ISO-2022-JP bytes into UTF-16, keeping the set the last escape chose and passing two-byte
 * characters to the EUC-JP table. That set outlives the call, so a text's blocks go through one
 * decoder in order, each beginning with the bytes the previous call left unread.
 */
#include "search/engine/iso2022_decoder.h"

#include "search/engine/encoding_judge.h"

namespace pd::search::engine {

namespace {
bool InSet(unsigned char b) { return b >= 0x21 && b <= 0x7E; }
}  // namespace

codepage::DecodeTable::Progress Iso2022Decoder::Decode(const unsigned char* p, std::size_t n,
                                                       bool last, char16_t* out) {
  std::size_t i = 0;
  char16_t* o = out;
  while (i < n) {
    const unsigned char b = p[i];
    if (b == kEscape) {
      const int len = JisEscapeLength(p + i, n - i, last);
      if (len < 0) break;
      if (len > 0) {
        const unsigned char last1 = p[i + static_cast<std::size_t>(len) - 1];
        if (p[i + 1] == '(') set_ = last1 == 'I' ? Set::Kana : Set::Ascii;
        else set_ = last1 == 'D' ? Set::Jis0212 : Set::Jis0208;
        i += static_cast<std::size_t>(len);
        continue;
      }
    }
    if (b >= 0x80) {
      *o++ = 0xFFFD;
      ++i;
      continue;
    }
    if (!InSet(b) || set_ == Set::Ascii) {
      *o++ = b;
      ++i;
      continue;
    }
    // 0x21 to 0x5F land on U+FF61 to U+FF9F: 0x31 gives 0xFF61 + 0x10 = U+FF71.
    if (set_ == Set::Kana) {
      *o++ = b <= 0x5F ? static_cast<char16_t>(0xFF61 + (b - 0x21)) : char16_t{0xFFFD};
      ++i;
      continue;
    }
    if (i + 1 >= n && !last) break;
    if (i + 1 >= n || !InSet(p[i + 1])) {
      *o++ = 0xFFFD;  // a lone byte: the next one, if any, is read again
      ++i;
      continue;
    }
    unsigned char e[3];
    std::size_t m = 0;
    // EUC-JP holds the same pair with the high bits set, after 0x8F for JIS X 0212: 0x24 0x22
    // becomes 0xA4 0xA2.
    if (set_ == Set::Jis0212) e[m++] = 0x8F;
    e[m++] = static_cast<unsigned char>(b | 0x80);
    e[m++] = static_cast<unsigned char>(p[i + 1] | 0x80);
    o += euc_.Decode(e, m, true, o).written;
    i += 2;
  }
  return {i, static_cast<std::size_t>(o - out)};
}

}  // namespace pd::search::engine
