#include "search/engine/file_decoder.h"

#include "common/codepage_table.h"
#include "common/utf8.h"

namespace pd::search::engine {

namespace {

enum class SampleVerdict { Utf8, NotUtf8, TooShort };

// Judges whether the bytes from the first non-ASCII byte on are UTF-8.
SampleVerdict JudgeSample(const unsigned char* p, std::size_t n, bool last, std::size_t size) {
  if (!last && n < size) return SampleVerdict::TooShort;
  if (n > size) n = size;
  bool complete = false;
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    int len = Utf8SequenceLength(p + i, n - i);
    if (len == 0) return SampleVerdict::NotUtf8;
    if (len < 0) break;  // cut at the end of the sample: no evidence either way
    complete = true;
    i += static_cast<std::size_t>(len);
  }
  return complete ? SampleVerdict::Utf8 : SampleVerdict::NotUtf8;
}

}  // namespace

bool SampleIsUtf8(const unsigned char* p, std::size_t n) {
  return JudgeSample(p, n, true, n) == SampleVerdict::Utf8;
}

void FileDecoder::Resume(Encoding encoding) {
  sawBomCheck_ = true;
  encoding_ = encoding;
}

FileDecoder::FileDecoder(std::size_t sampleBytes, const codepage::DecodeTable& codePage)
    : codePage_(codePage),
      sampleBytes_(sampleBytes ? sampleBytes : 1) {}

ByteOrderMark ReadByteOrderMark(const unsigned char* p, std::size_t n) {
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return {Encoding::Utf8, 3};
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return {Encoding::Utf16Le, 2};
  if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return {Encoding::Utf16Be, 2};
  return {Encoding::Undecided, 0};
}

FileDecoder::Progress FileDecoder::Decode(const unsigned char* p, std::size_t n, bool last,
                                          char16_t* out) {
  std::size_t skipped = 0;
  if (!sawBomCheck_) {
    if (n < 3 && !last) return {0, 0};
    sawBomCheck_ = true;
    ByteOrderMark mark = ReadByteOrderMark(p, n);
    if (mark.length) {
      encoding_ = mark.encoding;
      skipped = mark.length;
    }
    p += skipped;
    n -= skipped;
  }
  std::size_t written = 0;
  std::size_t read = 0;
  if (encoding_ == Encoding::Undecided) {
    if (!codePage_.AsciiSame()) encoding_ = Encoding::CodePage;
  }
  if (encoding_ == Encoding::Undecided) {
    read = WidenAscii(p, n, out);
    written = read;
    if (read == n) return {skipped + read, written};
    switch (JudgeSample(p + read, n - read, last, sampleBytes_)) {
      case SampleVerdict::TooShort:
        return {skipped + read, written};
      case SampleVerdict::Utf8:
        encoding_ = Encoding::Utf8;
        break;
      case SampleVerdict::NotUtf8:
        encoding_ = Encoding::CodePage;
        break;
    }
  }
  const unsigned char* q = p + read;
  std::size_t left = n - read;
  char16_t* o = out + written;
  switch (encoding_) {
    case Encoding::Utf8: {
      auto r = DecodeUtf8(q, left, last, o);
      read += r.read;
      written += r.written;
      break;
    }
    case Encoding::CodePage: {
      if (codePage_.IsUtf8()) {
        auto r = DecodeUtf8(q, left, last, o);
        read += r.read;
        written += r.written;
      } else {
        auto r = codePage_.Decode(q, left, last, o);
        read += r.read;
        written += r.written;
      }
      break;
    }
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
      bool le = encoding_ == Encoding::Utf16Le;
      std::size_t pairs = left / 2;
      for (std::size_t k = 0; k < pairs; ++k) {
        unsigned a = q[2 * k], b = q[2 * k + 1];
        o[k] = static_cast<char16_t>(le ? (a | (b << 8)) : ((a << 8) | b));
      }
      read += pairs * 2;
      written += pairs;
      if (last && (left & 1)) {
        out[written++] = 0xFFFD;
        ++read;
      }
      break;
    }
    case Encoding::Undecided:
      break;
  }
  return {skipped + read, written};
}

}  // namespace pd::search::engine
