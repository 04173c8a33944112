#pragma once
// Turns a file's bytes into the program's UTF-16 text, block by block, and decides the
// file's encoding on the way (see encoding_judge.h for the rules): the file's first
// sample (kSampleBytes, or all of a shorter file) is read before any text, for a mark
// and NULs; then, while the bytes are plain ASCII, the encoding stays open, until the
// sample at a JIS escape or at the first non-ASCII byte decides it. Memory stays bounded by
// the samples.
// Malformed UTF-8 later in a UTF-8 file gives one U+FFFD per byte that starts no valid
// sequence; an odd last byte of a UTF-16 file gives U+FFFD.
#include <cstddef>
#include <optional>

#include "common/codepage_table.h"
#include "search/engine/encoding_judge.h"
#include "search/engine/iso2022_decoder.h"

namespace pd::search::engine {

class FileDecoder {
 public:
  static constexpr std::size_t kSampleBytes = 64 * 1024;

  explicit FileDecoder(std::size_t sampleBytes = kSampleBytes,
                       const codepage::DecodeTable& codePage = codepage::DecodeTable::System());

  struct Progress {
    std::size_t read;     // bytes consumed from the front of the input
    std::size_t written;  // units written to out
  };
  // Decodes from p[0..n). Without `last`, a cut character or escape at the end (and a
  // sample shorter than kSampleBytes: the file's first, or, while the encoding is open,
  // the one at its first non-ASCII byte or JIS escape) is left unread: the caller passes
  // those bytes again in front of the next block. out needs room for 2*n+2 units.
  // The result does not depend on how the bytes are cut into blocks.
  Progress Decode(const unsigned char* p, std::size_t n, bool last, char16_t* out);

  Encoding encoding() const { return encoding_; }
  // Whether the file's first sample showed a binary file (known once text was read).
  bool binary() const { return binary_; }

  // Whether a JIS escape was found to be no ISO-2022-JP (its escapes are characters).
  bool escapesText() const { return escapesText_; }

  // Goes on with a file whose start was read elsewhere: its encoding is known (or still
  // open after plain ASCII), and so are whether it is binary and whether its escapes
  // were found to be characters.
  void Resume(Encoding encoding, bool binary, bool escapesText);

 private:
  Progress DecodeKnown(const unsigned char* p, std::size_t n, bool last, char16_t* out);

  Encoding encoding_ = Encoding::Undecided;
  bool startRead_ = false;
  bool binary_ = false;
  bool escapesText_ = false;
  const codepage::DecodeTable& codePage_;
  const codepage::DecodeTable* euc_;  // null when EUC-JP can't be read
  std::optional<Iso2022Decoder> iso_;
  std::size_t sampleBytes_;
};

}  // namespace pd::search::engine
