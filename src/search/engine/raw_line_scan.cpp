#include <algorithm>
#include <cstring>
#include <vector>

#include "common/codepage_table.h"
#include "common/utf8.h"
#include "search/engine/byte_plans.h"
#include "search/engine/decoding_scan.h"
#include "search/engine/encoding_judge.h"
#include "search/engine/file_decoder.h"
#include "search/engine/line_matcher.h"
#include "search/engine/raw_scan.h"

// The line matcher's raw scan: a UTF-8 or code-page file searched in its bytes by the
// byte plans, the lines with a candidate decoded (see line_matcher.h).
namespace pd::search::engine {

namespace {

// After the last line end in [from, limit) that is sure to be one whole (a CR at the end
// of what was read may be the first half of CR LF), or `from`.
std::size_t LastLineCut(const unsigned char* b, std::size_t from, std::size_t limit,
                        std::size_t have) {
  for (std::size_t i = limit; i > from; --i) {
    unsigned char c = b[i - 1];
    if (c == '\n' || (c == '\r' && i < have)) return i;
  }
  return from;
}

}  // namespace

bool LineMatcher::DecodesAsUtf8(Encoding enc) const {
  return enc == Encoding::Utf8 || (enc == Encoding::CodePage && codePage_.IsUtf8());
}

std::size_t LineMatcher::DecodeLine(const unsigned char* p, std::size_t n, Encoding enc,
                                    char16_t* out) const {
  if (enc == Encoding::Undecided) return WidenAscii(p, n, out);  // plain ASCII so far
  if (DecodesAsUtf8(enc)) return DecodeUtf8(p, n, true, out).written;
  if (enc == Encoding::EucJp) return codepage::DecodeTable::EucJp()->Decode(p, n, true, out).written;
  return codePage_.Decode(p, n, true, out).written;
}

// What one raw scan knows: the buffer b[0, have), of which b[0, pos) is done with, lies
// `base` bytes into the piece (or the file); bytes from asciiTo on have not been looked
// at for non-ASCII ones.
struct LineMatcher::RawScan {
  ByteSource& source;
  const AbortFlag* abort;
  HitSink& sink;
  FilePiece* piece;  // null for a whole file
  const RawPlan& plan;
  unsigned char* b;
  std::uint64_t end;      // the piece's end (kNoEnd for a whole file)
  std::uint64_t readEnd;  // where reading stops: the encoding sample may run on past `end`
  std::uint64_t base = 0;
  std::size_t have = 0, pos = 0, asciiTo = 0;
  bool eof = false, capped = false;
  bool started;  // the file's start (its mark and NULs) is behind
  bool binary = false;
  bool startLater = false;  // the file's start is judged by CollectWholeFile
  bool escapesText = false;  // a JIS escape was found to be no ISO-2022-JP
  Encoding enc;
  const std::vector<RawFilter>* filters;  // the plan's for `enc`: null when it has none
  std::uint64_t lineNo = 1;  // the line of b[pos]

  static constexpr std::uint64_t kNoEnd = ~std::uint64_t{0};
};

// One turn of the raw scan over the buffer: the lines of b[pos, cut) are searched.
struct LineMatcher::RawTurn {
  std::size_t limit;  // the lines end by here (the piece's end, or an encoding sample not all read)
  bool atEnd;         // limit is the end of the piece or the file
  std::size_t cut = 0;
  bool collected = false;      // scratch_.candidates already holds the turn's candidates
  bool handOverAtCut = false;  // the lines from the cut on must be decoded
};

void LineMatcher::FinishRaw(RawScan& s, FilePiece::End e) {
  if (!s.piece) return;
  s.piece->end = e;
  s.piece->decided = s.enc;
  s.piece->escapesTextAtEnd = s.escapesText;
  s.piece->lineEnds = s.lineNo - 1;
}

// The rest of the file, from the line start b[from] on, goes through the decoding.
void LineMatcher::HandOver(RawScan& s, std::size_t from, bool fresh) {
  if (s.piece && !s.piece->decodeToEnd) return FinishRaw(s, FilePiece::End::GaveUp);
  std::memmove(s.b, s.b + from, s.have - from);
  FileDecoder decoder(sampleBytes_, codePage_);
  if (!fresh) decoder.Resume(s.enc, s.binary, s.escapesText);
  FileState st;
  st.sink = &s.sink;
  st.lineNo = s.lineNo;
  st.encoding = s.enc;
  st.consumed = s.base + from;
  st.starts.Reset(s.lineNo, s.base + from);
  DecodeFrom(s.source, s.abort, decoder, st, s.have - from, s.eof);
  FinishRaw(s, FilePiece::End::ToFileEnd);
}

bool LineMatcher::RefillRaw(RawScan& s) {
  if (s.pos) {
    std::memmove(s.b, s.b + s.pos, s.have - s.pos);
    s.have -= s.pos;
    s.base += s.pos;
    s.asciiTo = s.asciiTo > s.pos ? s.asciiTo - s.pos : 0;
    s.pos = 0;
  }
  while (s.have < rawCap_ && !s.eof && !s.capped) {
    std::size_t want = rawCap_ - s.have;
    if (s.readEnd != RawScan::kNoEnd) {
      std::uint64_t left = s.readEnd - (s.base + s.have);
      if (left == 0) {
        s.capped = true;
        break;
      }
      want = static_cast<std::size_t>(std::min<std::uint64_t>(want, left));
    }
    long long r = s.source.Read(s.b + s.have, want);
    if (r < 0) return false;
    if (r == 0) s.eof = true;
    s.have += static_cast<std::size_t>(r);
  }
  return true;
}

bool LineMatcher::ReadFileStart(RawScan& s) {
  s.started = true;
  // The first sample, or all of the file, before any text: a buffer that holds less
  // leaves the file to the decoding.
  if (s.have < std::max<std::size_t>(sampleBytes_, 3) && !s.eof) {
    HandOver(s, 0, true);
    return false;
  }
  // A whole file is looked at for NULs on the way of its search (see CollectWholeFile),
  // unless it begins with a mark.
  const bool marked = JudgeFileStart(s.b, std::min<std::size_t>(s.have, 3), 0).markLength;
  if (s.eof && !s.piece && !marked) {
    s.startLater = true;
    return true;
  }
  return JudgeStart(s);
}

bool LineMatcher::JudgeStart(RawScan& s) {
  s.startLater = false;
  const FileStart start = JudgeFileStart(s.b, s.have, sampleBytes_);
  s.binary = start.binary;
  if (s.binary && skipBinary_) {
    // A piece's file is done with (the pieces of such a file are not searched alone).
    FinishRaw(s, s.piece ? FilePiece::End::ToFileEnd : FilePiece::End::Scanned);
    return false;
  }
  if (start.encoding == Encoding::Utf16Le || start.encoding == Encoding::Utf16Be) {
    // The decoding goes on from here: past the mark, if any, its encoding known.
    s.enc = start.encoding;
    HandOver(s, start.markLength, false);
    return false;
  }
  if (start.encoding == Encoding::Utf8) {
    s.pos = start.markLength;
    return UseEncoding(s, Encoding::Utf8);
  }
  return true;
}

bool LineMatcher::UseEncoding(RawScan& s, Encoding enc) {
  s.enc = enc;
  s.filters = s.plan.For(enc);
  if (s.filters) return true;
  HandOver(s, s.pos, false);
  return false;
}

// A file read whole that holds no candidate has no hit, whatever its encoding: it is
// left undecided (most files are, searched for a rare text). A piece still counts its
// lines, and decides for the pieces after it. The candidates found so serve the search
// of the turn: every encoding's one filter is the same. (UTF-16, which is not read here,
// is known from the file's start, which the same pass looks at for NULs; ISO-2022-JP
// holds a text of ASCII where ASCII holds it unless an escape lies between, and the rest
// of it decodes to no ASCII.) Where the encodings look for different bytes (a non-ASCII
// character that folds onto a letter of the text, or a text with a non-ASCII unit, which
// ISO-2022-JP may hold in ASCII bytes), a file of ASCII bytes without an escape still
// decides it: it decodes as ASCII in every encoding, so the ASCII filter, if any, is its
// one.
bool LineMatcher::CollectWholeFile(RawScan& s, RawTurn& t) {
  if (s.enc != Encoding::Undecided || s.piece || !s.eof) return true;
  // Several literals (of a regular expression) are each looked for in the turns.
  if (s.plan.ascii.size() > 1) return !s.startLater || JudgeStart(s);
  // The file's start is judged before any text is taken: nothing to judge when the whole
  // file has no NUL. `plain`: it has no NUL and no escape.
  auto judgeStart = [&](bool plain) {
    if (!s.startLater) return true;
    if (plain) {
      s.startLater = false;
      return true;
    }
    return JudgeStart(s);
  };
  bool plain = false;
  scratch_.candidates.clear();
  if (!s.plan.sameBytes) {
    if (FindNonAsciiNulOrEscape(s.b + s.pos, s.b + s.have) != s.b + s.have) return judgeStart(false);
    s.asciiTo = s.have;  // looked at: nothing to decide
    plain = true;
    // A text with a non-ASCII unit has no ASCII filter: no ASCII byte holds it.
    if (!s.plan.ascii.empty())
      s.plan.ascii.front().Collect(s.b + s.pos, s.have - s.pos, s.pos, scratch_.candidates);
  } else {
    bool nulOrEscape = true;
    s.plan.ascii.front().Collect(s.b + s.pos, s.have - s.pos, s.pos, scratch_.candidates,
                                 s.startLater ? &nulOrEscape : nullptr);
    plain = !nulOrEscape;
  }
  if (!judgeStart(plain)) return false;
  // A JIS escape can join ASCII on either side of it into a hit that no byte holds.
  if (scratch_.candidates.empty() &&
      (s.binary || plain || !std::memchr(s.b + s.pos, kEscape, s.have - s.pos))) {
    FinishRaw(s, FilePiece::End::Scanned);
    return false;
  }
  t.collected = true;
  return true;
}

// While the bytes are ASCII the encoding stays open; the sample at a JIS escape or at the
// first non-ASCII byte decides it, as the decoder decides it.
bool LineMatcher::DecideRawEncoding(RawScan& s, RawTurn& t) {
  if (s.enc != Encoding::Undecided) return true;
  const bool textRules = !s.binary && codepage::DecodeTable::EucJp();
  const OpenEncoding d = DecideOpenEncoding(s.b, std::max(s.asciiTo, s.pos), t.limit, s.have,
                                            s.eof, textRules, sampleBytes_, s.escapesText);
  s.asciiTo = d.at;
  if (d.kind == OpenEncoding::Kind::Open) return true;
  // Reading stops a whole sample past the piece's end, so a cut sample is the file's end.
  if (d.kind == OpenEncoding::Kind::Waits) {
    // The escape or the sample is not all here: the lines before it first.
    t.limit = d.at;
    t.atEnd = false;
    return true;
  }
  // The lines before it are ASCII, which reads the same. ISO-2022-JP, which has no
  // filters, is decoded from there.
  return UseEncoding(s, d.encoding);
}

// The turn takes the complete lines up to the limit; where a lead byte takes a line end,
// the lines from there on are decoded.
bool LineMatcher::CutAtLine(RawScan& s, RawTurn& t) {
  t.cut = t.atEnd ? t.limit : LastLineCut(s.b, s.pos, t.limit, s.have);
  if (t.cut == s.pos) {
    if (t.atEnd) FinishRaw(s, FilePiece::End::Scanned);
    else HandOver(s, s.pos, false);  // a line longer than the buffer
    return false;
  }
  if (checkLeadLineEnds_ && s.enc == Encoding::CodePage && !DecodesAsUtf8(s.enc)) {
    std::size_t doubt = FindDoubtfulLineEnd(codePage_, s.b, s.pos, t.cut);
    if (doubt < t.cut) {
      std::size_t ls = doubt;
      while (ls > s.pos && !IsLineEndByte(s.b[ls - 1])) --ls;
      if (ls == s.pos) {
        HandOver(s, s.pos, false);
        return false;
      }
      t.cut = ls;
      t.handOverAtCut = true;
    }
  }
  return true;
}

// The candidates of b[pos, cut), ascending and each once.
void LineMatcher::CollectCandidates(RawScan& s, const RawTurn& t) {
  std::vector<std::size_t>& found = scratch_.candidates;
  if (t.collected) {
    // Only those that end before the cut (a doubtful line end may have moved it).
    const std::size_t m = s.filters->front().size();
    while (!found.empty() && found.back() + m > t.cut) found.pop_back();
  } else {
    found.clear();
    for (const RawFilter& f : *s.filters) f.Collect(s.b + s.pos, t.cut - s.pos, s.pos, found);
  }
  if (s.filters->size() > 1) {
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
  }
}

// Each line of b[pos, cut) with a candidate is decoded and searched; the line ends
// between are counted.
bool LineMatcher::SearchCandidates(RawScan& s, const RawTurn& t) {
  const unsigned char* b = s.b;
  const std::size_t cut = t.cut;
  std::size_t counted = s.pos, next = s.pos;  // next: the first line not yet searched
  for (std::size_t c : scratch_.candidates) {
    if (c < next) continue;
    s.lineNo += CountLineEndBytes(b + counted, b + c);
    std::size_t ls = c;
    while (ls > next && !IsLineEndByte(b[ls - 1])) --ls;
    std::size_t le = static_cast<std::size_t>(FindLineEndByte(b + c, b + cut) - b);
    if (le - ls > rawLineMax_) {
      HandOver(s, ls, false);
      return false;
    }
    std::size_t lineEnd = le < cut ? le + 1 : cut;
    if (RegexMayMatch(b + ls, le - ls)) {
      Reserve(2 * (lineEnd - ls) + 16);
      std::size_t units = DecodeLine(b + ls, lineEnd - ls, s.enc, scratch_.units.data());
      if (le < cut) --units;  // the line end
      const TextView text(scratch_.units.data(), std::min(units, lineTextUnits_));
      const std::uint64_t line = s.lineNo, lineByte = s.base + ls;
      if (!ReportHits(units, s.sink, [&](std::size_t p, std::size_t) {
            return HitPlace{line, p, text, lineByte, s.enc};
          })) {
        FinishRaw(s, FilePiece::End::Refused);
        return false;
      }
    }
    if (le < cut) {
      ++s.lineNo;
      next = le + 1 + (b[le] == '\r' && le + 1 < cut && b[le + 1] == '\n' ? 1 : 0);
    } else {
      next = cut;
    }
    counted = next;
  }
  s.lineNo += CountLineEndBytes(b + counted, b + cut);
  return true;
}

// The raw scan: the file's bytes are read a buffer at a time (a small file whole); the
// encoding is decided on them as the decoder decides it. Each buffer's complete lines are
// searched by the plan's byte strings, and only the lines with a candidate are decoded.
// A piece of a file is scanned the same way up to its end.
void LineMatcher::ScanRaw(ByteSource& source, const AbortFlag* abort, HitSink& sink,
                          FilePiece* piece) {
  using End = FilePiece::End;
  EnsureBytes(std::max(rawCap_, blockBytes_ + sampleBytes_ + 8));
  const std::uint64_t end = piece ? piece->length : RawScan::kNoEnd;
  const Encoding enc = piece ? piece->encoding : Encoding::Undecided;
  RawScan s{source, abort, sink, piece, *raw_, scratch_.bytes.get(), end,
            piece && !piece->decodeToEnd ? end + sampleBytes_ : RawScan::kNoEnd};
  s.started = piece && !piece->fileStart;
  s.binary = s.started && piece->binary;
  s.enc = enc;
  s.escapesText = piece && piece->escapesText;
  s.filters = s.plan.For(enc);
  if (!s.filters) return HandOver(s, 0, false);
  for (;;) {
    if (abort && abort->load(std::memory_order_relaxed) == kAbort)
      return FinishRaw(s, End::Stopped);
    if (!RefillRaw(s)) return FinishRaw(s, End::ReadError);
    if (!s.started && !ReadFileStart(s)) return;
    // The piece's bytes in the buffer end at `stop`; a piece ends at a line start.
    const std::size_t stop =
        s.end - s.base < s.have ? static_cast<std::size_t>(s.end - s.base) : s.have;
    RawTurn t{stop, s.eof || s.base + s.have >= s.end};
    if (!CollectWholeFile(s, t) || !DecideRawEncoding(s, t) || !CutAtLine(s, t)) return;
    CollectCandidates(s, t);
    if (!SearchCandidates(s, t)) return;
    s.pos = t.cut;
    if (t.handOverAtCut) return HandOver(s, s.pos, false);
    if (t.atEnd) return FinishRaw(s, End::Scanned);
  }
}

}  // namespace pd::search::engine
