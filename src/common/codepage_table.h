#pragma once
// A fast decoder of one code page (the system's, or any the platform converts): an ASCII
// fast path plus tables for single bytes and for the characters that a lead byte begins.
// The tables are filled once from the platform's own converter, so the result is the
// converter's result; only the speed differs. With them come the facts the raw byte
// search needs of the code page (whether it keeps ASCII, which bytes are leads).
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pd::codepage {

class DecodeTable {
 public:
  // The table of the system code page, built on first use (thread-safe).
  static const DecodeTable& System();
  // The table of code page `codePage` (which the platform must convert: see
  // HasCodePage), built once per process at its first use (thread-safe).
  static const DecodeTable& Table(unsigned codePage);
  // The table of EUC-JP, made from the Shift-JIS table (932) by the arithmetic that
  // relates the two forms of JIS X 0208, so that a character reads as it does in a
  // Shift-JIS file; JIS X 0212 (8F and two bytes) by its own mapping, U+FFFD where it
  // has none. A malformed sequence gives one U+FFFD for the bytes that began it, and the
  // byte that broke it is read again. Null when the platform has no Shift-JIS.
  static const DecodeTable* EucJp();

  unsigned CodePage() const { return codePage_; }
  // True when the code page is UTF-8 itself; the tables are then not used.
  bool IsUtf8() const { return utf8_; }
  // True when the bytes 0..0x7F decode to the same unit values (as in Shift-JIS).
  bool AsciiSame() const { return utf8_ || asciiSame_; }

  // Whether decoding keeps the bytes' ASCII as it is: no non-ASCII byte sequence decodes
  // to an ASCII unit (except a trail byte that the converter gives back as itself, after
  // a unit of its own). Then ASCII units stand where their bytes stand.
  bool KeepsAscii() const { return keepsAscii_; }
  // Whether no lead byte takes a CR or an LF after it into its character (some
  // converters make one default character of a lead byte and any byte after it). When
  // one does, a CR or LF byte after a lead byte may be no line end.
  bool LeadsKeepLineEnds() const { return leadsKeepLineEnds_; }
  // Whether byte b begins a character of more than one byte (never in UTF-8 here).
  bool IsLead(unsigned char b) const { return single_[b].next != 0; }

  // Decodes bytes [p, p+n) into out, which must have room for 2*n units. A character cut
  // at the very end is left unread unless `last` (the end of the input) is set: the
  // result tells how many bytes were read and how many units were written.
  struct Progress {
    std::size_t read;
    std::size_t written;
  };
  Progress Decode(const unsigned char* p, std::size_t n, bool last, char16_t* out) const;

 private:
  explicit DecodeTable(unsigned codePage);
  struct EucJpTag {};
  DecodeTable(EucJpTag, const DecodeTable& shiftJis);
  void WorkOutFacts();

  // What a byte, or a byte after the ones before it in a character, gives. An entry with
  // `next` begins a longer character: the byte after it is looked up in rows_[next - 1]
  // (so a character may take as many bytes as rows follow one another); its units and
  // `bytes` are what the bytes so far give when the input ends there.
  struct Units {
    char16_t u[2];
    std::uint8_t count;
    std::uint8_t bytes;  // bytes read: 1 for a single byte; a pair's 2, or 1 when the
                         // converter rejects the lead byte alone
    std::uint16_t next;  // 0, or 1 + the row of the next byte
  };
  using Row = std::array<Units, 256>;
  // The entry of the character cut at p[i + 2] or further on: null when it is cut and
  // the input goes on.
  const Units* Longer(const Units* u, const unsigned char* p, std::size_t i, std::size_t n,
                      bool last) const;

  unsigned codePage_;
  bool utf8_ = false;
  bool asciiSame_ = true;  // bytes 0..0x7F decode to the same values
  bool keepsAscii_ = false;
  bool leadsKeepLineEnds_ = true;
  bool longer_ = false;  // some row entry has a next row (set with it): the decoding looks further
  Row single_{};
  std::vector<Row> rows_;
};

}  // namespace pd::codepage
