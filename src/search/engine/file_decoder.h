#pragma once
// Turns a file's bytes into the program's UTF-16 text, block by block, and decides the
// file's encoding on the way:
// - a UTF-8 byte-order mark: UTF-8; a UTF-16 LE or BE mark: UTF-16 of that order;
// - otherwise, while the bytes are plain ASCII the encoding stays open (ASCII reads the
//   same in every case); at the first non-ASCII byte, the sample that starts there
//   (its first kSampleBytes, or up to the end of the file) decides: valid UTF-8 with at
//   least one complete multi-byte sequence gives UTF-8, anything else the decoder's code
//   page (the system's unless it is given another). Memory stays bounded by the sample.
// Malformed UTF-8 later in a UTF-8 file gives one U+FFFD per byte that starts no valid
// sequence; an odd last byte of a UTF-16 file gives U+FFFD.
#include <cstddef>

#include "common/codepage_table.h"

namespace pd::search::engine {

enum class Encoding { Undecided, CodePage, Utf8, Utf16Le, Utf16Be };

// The encoding a byte-order mark at the start of a file gives, and the mark's length:
// Undecided and 0 when the bytes begin with none.
struct ByteOrderMark {
  Encoding encoding;
  std::size_t length;
};
ByteOrderMark ReadByteOrderMark(const unsigned char* p, std::size_t n);

// The verdict on a sample: the bytes from the first non-ASCII byte on, at most
// sampleBytes of them, all there are when the file ends sooner. True for UTF-8.
bool SampleIsUtf8(const unsigned char* p, std::size_t n);

class FileDecoder {
 public:
  static constexpr std::size_t kSampleBytes = 64 * 1024;

  explicit FileDecoder(std::size_t sampleBytes = kSampleBytes,
                       const codepage::DecodeTable& codePage = codepage::DecodeTable::System());

  struct Progress {
    std::size_t read;     // bytes consumed from the front of the input
    std::size_t written;  // units written to out
  };
  // Decodes from p[0..n). Without `last`, a cut character at the end (and, while the
  // encoding is open, a sample shorter than kSampleBytes) is left unread: the caller
  // passes those bytes again in front of the next block. out needs room for 2*n+2 units.
  // The result does not depend on how the bytes are cut into blocks.
  Progress Decode(const unsigned char* p, std::size_t n, bool last, char16_t* out);

  Encoding encoding() const { return encoding_; }

  // Goes on with a file whose start was read elsewhere: its encoding is known (or still
  // open after plain ASCII), and the byte-order mark is behind.
  void Resume(Encoding encoding);

 private:
  Encoding encoding_ = Encoding::Undecided;
  bool sawBomCheck_ = false;
  const codepage::DecodeTable& codePage_;
  std::size_t sampleBytes_;
};

}  // namespace pd::search::engine
