#pragma once
// A fast decoder of the system code page: an ASCII fast path plus tables for single bytes
// and double-byte pairs. The tables are filled once from codepage::Decode (the platform's
// own converter), so the result is the converter's result on any single- or double-byte
// code page; only the speed differs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace pd::codepage {

class DecodeTable {
 public:
  // The table of the system code page, built on first use (thread-safe).
  static const DecodeTable& System();

  // True when the system code page is UTF-8 itself; the tables are then not used.
  bool IsUtf8() const { return utf8_; }
  // True when the bytes 0..0x7F decode to the same unit values (as in Shift-JIS).
  bool AsciiSame() const { return utf8_ || asciiSame_; }

  // Decodes bytes [p, p+n) into out, which must have room for 2*n units. A lead byte at
  // the very end is left unread unless `last` (the end of the input) is set: the result
  // tells how many bytes were read and how many units were written.
  struct Progress {
    std::size_t read;
    std::size_t written;
  };
  Progress Decode(const unsigned char* p, std::size_t n, bool last, char16_t* out) const;

 private:
  DecodeTable();
  struct Units {
    char16_t u[2];
    std::uint8_t count;
    std::uint8_t bytes;  // pairs only: 2, or 1 when the converter rejects the lead byte alone
  };
  bool utf8_ = false;
  bool asciiSame_ = true;  // bytes 0..0x7F decode to the same values
  std::array<std::uint8_t, 256> lead_{};  // 0, or 1 + index into pairs_
  std::array<Units, 256> single_{};
  std::unique_ptr<std::array<Units, 256>[]> pairs_;
};

}  // namespace pd::codepage
