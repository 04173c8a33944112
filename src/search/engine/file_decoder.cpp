#include "search/engine/file_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/codepage_table.h"
#include "common/utf8.h"

namespace pd::search::engine {

FileDecoder::FileDecoder(std::size_t sampleBytes, const codepage::DecodeTable& codePage)
    : codePage_(codePage),
      euc_(codepage::DecodeTable::EucJp()),
      sampleBytes_(sampleBytes ? sampleBytes : 1) {}

void FileDecoder::Resume(Encoding encoding, bool binary, bool escapesText) {
  startRead_ = true;
  encoding_ = encoding;
  binary_ = binary;
  escapesText_ = escapesText;
}

FileDecoder::Progress FileDecoder::Decode(const unsigned char* p, std::size_t n, bool last,
                                          char16_t* out) {
  std::size_t skipped = 0;
  if (!startRead_) {
    if (n < std::max<std::size_t>(sampleBytes_, 3) && !last) return {0, 0};
    startRead_ = true;
    const FileStart start = JudgeFileStart(p, n, sampleBytes_);
    encoding_ = start.encoding;
    binary_ = start.binary;
    skipped = start.markLength;
    p += skipped;
    n -= skipped;
  }
  std::size_t read = 0, written = 0;
  if (encoding_ == Encoding::Undecided && !codePage_.AsciiSame()) encoding_ = Encoding::CodePage;
  // The text rules look at escapes and EUC-JP; a binary file is read by the code page's.
  const bool textRules = !binary_ && euc_;
  if (encoding_ == Encoding::Undecided) {
    const OpenEncoding d =
        DecideOpenEncoding(p, 0, n, n, last, textRules, sampleBytes_, escapesText_);
    // All of it is ASCII, escapes that are characters included.
    WidenAscii(p, d.at, out);
    read = written = d.at;
    if (d.kind != OpenEncoding::Kind::Decided) return {skipped + read, written};
    encoding_ = d.encoding;
  }
  auto r = DecodeKnown(p + read, n - read, last, out + written);
  return {skipped + read + r.read, written + r.written};
}

FileDecoder::Progress FileDecoder::DecodeKnown(const unsigned char* q, std::size_t left,
                                               bool last, char16_t* o) {
  switch (encoding_) {
    case Encoding::Utf8: {
      auto r = DecodeUtf8(q, left, last, o);
      return {r.read, r.written};
    }
    case Encoding::CodePage: {
      if (codePage_.IsUtf8()) {
        auto r = DecodeUtf8(q, left, last, o);
        return {r.read, r.written};
      }
      auto r = codePage_.Decode(q, left, last, o);
      return {r.read, r.written};
    }
    case Encoding::EucJp: {
      auto r = euc_->Decode(q, left, last, o);
      return {r.read, r.written};
    }
    case Encoding::Iso2022Jp: {
      if (!iso_) iso_.emplace(*euc_);
      auto r = iso_->Decode(q, left, last, o);
      return {r.read, r.written};
    }
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
      const bool le = encoding_ == Encoding::Utf16Le;
      const std::size_t pairs = left / 2;
      if (le && std::endian::native == std::endian::little) {
        std::memcpy(o, q, pairs * 2);
      } else {
        for (std::size_t k = 0; k < pairs; ++k) {
          unsigned a = q[2 * k], b = q[2 * k + 1];
          o[k] = static_cast<char16_t>(le ? (a | (b << 8)) : ((a << 8) | b));
        }
      }
      std::size_t read = pairs * 2, written = pairs;
      if (last && (left & 1)) {
        o[written++] = 0xFFFD;
        ++read;
      }
      return {read, written};
    }
    case Encoding::Undecided:
      break;
  }
  return {0, 0};
}

}  // namespace pd::search::engine
