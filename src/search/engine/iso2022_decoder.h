#pragma once
// ISO-2022-JP to UTF-16: the text starts in ASCII, and the JIS escapes switch between
// ASCII (ESC ( B, and JIS Roman, ESC ( J, read as ASCII as Shift-JIS reads it), half-width
// katakana (ESC ( I), JIS X 0208 (ESC $ @, ESC $ B, ESC $ ( @, ESC $ ( B) and JIS X 0212
// (ESC $ ( D). The escapes are no text. The two-byte sets read as EUC-JP reads the same
// characters. Control bytes and the space read as themselves in every set, and the set
// stays across line ends; any other ESC is a character of its own, and a byte of 0x80 or
// above, or a byte outside the set, is U+FFFD.
#include <cstddef>

#include "common/codepage_table.h"

namespace pd::search::engine {

class Iso2022Decoder {
 public:
  // `euc`: the EUC-JP table (see DecodeTable::EucJp).
  explicit Iso2022Decoder(const codepage::DecodeTable& euc) : euc_(euc) {}

  // Decodes p[0, n) into out (room for n units). Without `last`, an escape or a
  // character cut at the end is left unread.
  codepage::DecodeTable::Progress Decode(const unsigned char* p, std::size_t n, bool last,
                                         char16_t* out);

 private:
  enum class Set { Ascii, Kana, Jis0208, Jis0212 };
  const codepage::DecodeTable& euc_;
  Set set_ = Set::Ascii;
};

}  // namespace pd::search::engine
