#pragma once
// How a file's encoding is told from its bytes, decided once a file, in this order:
// 1. a byte-order mark (UTF-8, UTF-16 LE or BE);
// 2. a NUL in the file's first sample: its UTF-16 reading (see utf16_judge.h) when it has
//    one, else the file is binary, and is read by the rules of 4 and 6 alone;
// 3. while the bytes are ASCII, a JIS escape (see JisEscapeLength), when the sample that
//    starts there switches to a set of JIS X 0208, 0212 or the half-width katakana and
//    stays 7-bit: ISO-2022-JP (see SampleIsIso2022Jp). Else its escapes are characters,
//    as a terminal's colours are;
// 4. at the first byte of 0x80 or above, the sample that starts there, its readings
//    weighed (see multibyte_judge.h): UTF-8;
// 5. EUC-JP;
// 6. anything else, the code page.
// ASCII text reads the same in all of them, so the lines before a deciding byte are read
// before it is seen.
#include <cstddef>

namespace pd::search::engine {

enum class Encoding { Undecided, CodePage, Utf8, Utf16Le, Utf16Be, EucJp, Iso2022Jp };

constexpr unsigned char kEscape = 0x1B;

// What the first bytes of a file say before any of its text is read.
struct FileStart {
  Encoding encoding = Encoding::Undecided;  // by a mark, or UTF-16 by its NULs
  std::size_t markLength = 0;
  bool binary = false;  // a NUL, and no UTF-16 reading
};
// p[0, n): the file's first bytes, `sample` of them looked at for NULs (all of them
// when the file is shorter).
FileStart JudgeFileStart(const unsigned char* p, std::size_t n, std::size_t sample);

// The length of the JIS escape at p (ESC and 2 or 3 bytes: ESC ( B, ESC ( J, ESC ( I,
// ESC $ @, ESC $ B, ESC $ ( @, ESC $ ( B, ESC $ ( D), 0 when p holds another byte
// sequence, -1 when the bytes end inside one and `last` is not set. p[0] is ESC.
int JisEscapeLength(const unsigned char* p, std::size_t n, bool last);

// Whether the sample p[0, n) that starts at a file's first JIS escape is ISO-2022-JP: an
// escape in it switches to a set other than ASCII and JIS Roman (ESC $ @, ESC $ B,
// ESC $ ( @, ESC $ ( B, ESC $ ( D, ESC ( I), and no byte of it is 0x80 or above. A
// return to ASCII alone proves nothing: `tput sgr0` writes ESC ( B into logs of every
// encoding.
bool SampleIsIso2022Jp(const unsigned char* p, std::size_t n);

// Where an open encoding is decided in p[from, to) (p holds `have` bytes, all of the file
// when `last`): at the first byte of 0x80 or above, or, with `escapes`, at a JIS escape
// before it (other escapes are characters, and passed over), whose sample then says
// whether the file is ISO-2022-JP. `at` is `to` when neither comes, or the place of an
// escape that is cut at the end of the bytes held.
struct DecidingByte {
  enum class Kind { None, NonAscii, JisEscape, CutEscape };
  Kind kind;
  std::size_t at;
};
DecidingByte FindDecidingByte(const unsigned char* p, std::size_t from, std::size_t to,
                              std::size_t have, bool last, bool escapes);

// The verdict on the sample at a file's first non-ASCII byte (its first `sample` bytes,
// or all there are when the file ends sooner): UTF-8, EUC-JP (when `euc`), or the code
// page.
Encoding JudgeSample(const unsigned char* p, std::size_t n, bool euc);

// The step that decides an open encoding, the decoder's and the raw scan's alike: the
// deciding byte in p[from, to) (see FindDecidingByte), then the sample there once it is
// held whole (`sampleBytes`, or all up to the end of the file when `last`). A JIS escape
// whose sample is no ISO-2022-JP sets escapesText, and the bytes after it are looked at
// on, the escape a character. `textRules`: escapes and EUC-JP count (not in a binary file).
struct OpenEncoding {
  enum class Kind {
    Open,     // p[from, to) is ASCII, escapes that are characters included; at == to
    Waits,    // at `at`: an escape cut at the end of the bytes held, or a sample not all held
    Decided,  // `encoding`, from `at` on (the bytes before it are ASCII)
  };
  Kind kind;
  std::size_t at;
  Encoding encoding = Encoding::Undecided;
};
OpenEncoding DecideOpenEncoding(const unsigned char* p, std::size_t from, std::size_t to,
                                std::size_t have, bool last, bool textRules,
                                std::size_t sampleBytes, bool& escapesText);

}  // namespace pd::search::engine
