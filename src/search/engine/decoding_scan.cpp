#include <algorithm>
#include <cstring>
#include <vector>

#include "search/engine/decoding_scan.h"
#include "search/engine/file_decoder.h"
#include "search/engine/line_matcher.h"
#include "search/engine/width_kana_fold.h"

// The line matcher's decoding scan: a file decoded block by block into the window and
// searched there, lines longer than the window carried on, and a text longer than half
// the window looked for in them by its first units (see line_matcher.h).
namespace pd::search::engine {

namespace {

// Whether a half-width letter at the window's end may still join the mark after it.
bool MayJoinNext(char16_t u) {
  return JoinHalfWidthVoiced(u, u'\uFF9E') || JoinHalfWidthVoiced(u, u'\uFF9F');
}

}  // namespace

void LineMatcher::DecodeFrom(ByteSource& source, const AbortFlag* abort, FileDecoder& decoder,
                             FileState& st, std::size_t have, bool eof) {
  // The byte buffer also holds what the decoder left unread: a cut character, or an
  // open encoding sample.
  const std::size_t byteCap = blockBytes_ + sampleBytes_ + 8;
  EnsureBytes(std::max(byteCap, have));
  for (;;) {
    if (abort && abort->load(std::memory_order_relaxed) == kAbort) return;
    std::size_t want = std::min(byteCap, have + blockBytes_);
    while (have < want && !eof) {
      long long r = source.Read(scratch_.bytes.get() + have, want - have);
      if (r < 0) return;
      if (r == 0) eof = true;
      have += static_cast<std::size_t>(r);
    }
    // Bytes handed over by the raw scan may be more than a block: they go in pieces.
    std::size_t n = std::min(have, byteCap);
    bool last = eof && n == have;
    // A block decodes to at most two units a byte.
    Reserve(st.len + 2 * n + 16);
    auto pr = decoder.Decode(scratch_.bytes.get(), n, last, scratch_.units.data() + st.len);
    if (skipBinary_ && decoder.binary()) return;  // known before any text is given
    st.encoding = decoder.encoding();
    st.consumed += pr.read;
    st.produced += pr.written;
    if (!st.Utf16()) st.starts.Feed(scratch_.bytes.get(), pr.read, st.encoding);
    std::memmove(scratch_.bytes.get(), scratch_.bytes.get() + pr.read, have - pr.read);
    have -= pr.read;
    st.len += pr.written;
    if (!ProcessWindow(st, last)) return;
    if (last) return;
  }
}

void LineMatcher::Carry(FileState& st, std::size_t from) {
  std::size_t keep = st.len - from;
  if (from && keep)
    std::memmove(scratch_.units.data(), scratch_.units.data() + from, keep * sizeof(char16_t));
  st.len = keep;
  st.unitsBefore += from;
  // A CR at the very end may still turn out to be the first half of CR LF.
  st.scanFrom = keep && scratch_.units[keep - 1] == u'\r' ? keep - 1 : keep;
}

bool LineMatcher::ProcessWindow(FileState& st, bool last) {
  const char16_t* u = scratch_.units.data();
  const std::size_t len = st.len;

  // s: the start of the last line that begins in the window (0 when none does).
  std::size_t s = last ? len : 0;
  for (std::size_t i = len; i > st.scanFrom && !last; --i) {
    char16_t c = u[i - 1];
    if (c == u'\n' || (c == u'\r' && (i < len || last))) {
      s = i;
      break;
    }
  }
  if (s == 0) {
    if (last) {
      s = len;
    } else if (len >= carryMax_) {
      return ProcessLongLine(st);
    } else {
      st.scanFrom = len && u[len - 1] == u'\r' ? len - 1 : len;
      return true;
    }
  }

  // Every hit in [0, s) lies inside one complete line of it.
  std::size_t cur = 0;        // start of the current line (line start, or 0)
  std::size_t countedTo = 0;  // line ends before this are counted into curLine
  std::uint64_t curLine = st.lineNo;
  std::uint64_t colBase = st.lineColBase;
  bool textReady = false;
  TextView text;
  bool ok = ReportHits(s, *st.sink, [&](std::size_t p, std::size_t length) {
    std::uint64_t ends = CountLineEnds(u + countedTo, u + p);
    countedTo = p;
    if (ends) {
      curLine += ends;
      std::size_t ls = p;
      while (ls > cur && !IsLineEndUnit(u[ls - 1])) --ls;
      cur = ls;
      colBase = 0;
      textReady = false;
    }
    if (!textReady) {
      if (colBase) {
        text = st.head;
      } else {
        std::size_t limit = std::min(s, cur + lineTextUnits_);
        std::size_t from = std::min(p + length, limit);
        text = TextView(u + cur,
                        static_cast<std::size_t>(FindLineEnd(u + from, u + limit) - (u + cur)));
      }
      textReady = true;
    }
    return HitPlace{curLine, colBase + (p - cur), text, st.LineByte(curLine, cur), st.encoding};
  }, ~std::size_t{0}, &st, st.lineColBase ? st.kindBefore : WordKind::Other);
  if (!ok) return false;
  if (last) return true;  // no line after the end of the file needs its number
  st.lineNo = curLine + CountLineEnds(u + countedTo, u + s);
  st.starts.DropBefore(st.lineNo);
  st.lineColBase = 0;
  st.head.clear();
  // What was open of a long line ends with it.
  st.open.clear();
  st.foldedBase = st.comparedTo = 0;
  st.kindBefore = WordKind::Other;
  Carry(st, s);
  if (!last && st.len >= carryMax_) return ProcessLongLine(st);
  return true;
}

// The window holds the middle of a line longer than the window: the hits that begin
// before its last units (which may begin a hit that ends in the next block) are reported,
// and the rest is carried on. With a probe, a hit need not lie in the window: the places
// that begin before its last units and match the text's first units are compared on as
// the line goes by.
bool LineMatcher::ProcessLongLine(FileState& st) {
  const char16_t* u = scratch_.units.data();
  const std::size_t len = st.len;
  const std::size_t m = probe_ ? probe_->size() : finder_->size();
  // A hit is at most m units long, or 2m when half-width letters join their marks; one
  // more keeps a letter whose mark is still to come out of every hit reported here.
  std::size_t keep = fold_ && fold_->joins() ? 2 * m + 1 : m ? m - 1 : 0;
  const bool endsInCr = u[len - 1] == u'\r';  // the line's end, or the first half of it
  if (endsInCr) keep = std::max<std::size_t>(keep, 1);
  std::size_t cut = len - std::min(keep, len - 1);
  // A letter and the mark it joins are carried on together.
  if (fold_ && fold_->joins() && JoinHalfWidthVoiced(u[cut - 1], u[cut])) --cut;
  if (st.lineColBase == 0) {
    st.lineByte = st.LineByte(st.lineNo, 0);
    st.head.assign(u, std::min(len - (endsInCr ? 1 : 0), lineTextUnits_));
    if (regex_) ++limited_;  // matched by parts, not as one line
  }
  bool ok = probe_ ? ProbeLongLine(st, cut)
                   : ReportHits(
                         len, *st.sink,
                         [&](std::size_t p, std::size_t) {
                           return HitPlace{st.lineNo, st.lineColBase + p, st.head,
                                           st.lineByte, st.encoding};
                         },
                         cut, nullptr, st.lineColBase ? st.kindBefore : WordKind::Other);
  if (!ok) return false;
  st.kindBefore = KindBefore(TextView(u, len), cut);
  if (probe_) st.foldedBase += FoldedBefore(cut);
  st.lineColBase += cut;
  Carry(st, cut);
  return true;
}

bool LineMatcher::ProbeLongLine(FileState& st, std::size_t cut) {
  std::size_t n = 0;
  const char16_t* hay = Haystack(st.len, n);
  // The last folded unit may still join the mark that comes next.
  const std::size_t settled =
      fold_ && fold_->joins() && n && MayJoinNext(scratch_.units[st.len - 1]) ? n - 1 : n;
  if (!ContinueOpen(st, hay, settled)) return false;
  const TextView needle = finder_->text();
  const std::size_t m = needle.size(), k = probe_->size();
  FoldedPlaces starts(scratch_.joins), ends(scratch_.joins);
  bool ok = true;
  probe_->FindAll(hay, settled, [&](std::size_t p) {
    const std::size_t from = starts.Source(p);
    if (from >= cut) return false;  // the next window's
    const std::size_t upto = std::min(settled, p + m);
    if (std::memcmp(hay + p + k, needle.data() + k, (upto - p - k) * sizeof(char16_t)) != 0)
      return true;
    const std::uint64_t column = st.lineColBase + from;
    if (upto < p + m) {
      st.open.push_back({st.foldedBase + p, column});
      return true;
    }
    const std::uint64_t end = st.lineColBase + ends.Source(p + m);
    ok = st.sink->AddAt(st.lineNo, column + 1, st.head, static_cast<std::size_t>(end - column),
                        st.lineByte, st.encoding);
    return ok;
  });
  st.comparedTo = st.foldedBase + settled;
  return ok;
}

// Places a step apart that all match so far stand or fall together after the first: with
// the first and second matching, the text repeats itself that step apart as far as they
// have come, so the second's next unit is the third's, and so on. Each run of such places
// is compared by its first two only; the second leads once the first is done with (its
// unit differs or it ends in a hit), and the third is compared from there.
bool LineMatcher::ContinueOpen(FileState& st, const char16_t* hay, std::size_t settled) {
  const std::uint64_t from = st.comparedTo, to = st.foldedBase + settled;
  if (to <= from) return true;
  const TextView needle = finder_->text();
  const std::uint64_t m = needle.size();
  // Where place h stops matching from `at` on: at a unit that differs, at its end, or at `to`.
  auto stop = [&](const OpenHit& h, std::uint64_t at) -> std::uint64_t {
    const char16_t* a = hay + (at - st.foldedBase);
    const char16_t* e = a + (std::min(h.folded + m, to) - at);
    return at + static_cast<std::uint64_t>(std::mismatch(a, e, needle.data() + (at - h.folded)).first - a);
  };
  FoldedPlaces ends(scratch_.joins);
  auto report = [&](const OpenHit& h) {
    const std::uint64_t end =
        st.lineColBase + ends.Source(static_cast<std::size_t>(h.folded + m - st.foldedBase));
    return st.sink->AddAt(st.lineNo, h.column + 1, st.head,
                          static_cast<std::size_t>(end - h.column), st.lineByte, st.encoding);
  };
  std::vector<OpenHit>& open = st.open;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < open.size();) {
    std::size_t k = i + 1;  // the run is open[i, k)
    if (k < open.size()) {
      const std::uint64_t step = open[k].folded - open[i].folded;
      for (++k; k < open.size() && open[k].folded - open[k - 1].folded == step;) ++k;
    }
    std::size_t f = i;
    std::uint64_t at = from, fStop = stop(open[f], at);
    for (;;) {
      const bool hit = fStop == open[f].folded + m;
      const bool lives = !hit && fStop == to;
      if (hit && !report(open[f])) return false;
      if (f + 1 == k) {
        if (lives) open[kept++] = open[f];
        break;
      }
      const std::uint64_t sStop = stop(open[f + 1], at);
      if (sStop < fStop) {  // a unit differs for the second and all after it
        if (lives) open[kept++] = open[f];
        break;
      }
      if (lives) {  // and all after it
        std::copy(open.begin() + static_cast<std::ptrdiff_t>(f),
                  open.begin() + static_cast<std::ptrdiff_t>(k),
                  open.begin() + static_cast<std::ptrdiff_t>(kept));
        kept += k - f;
        break;
      }
      at = fStop;
      ++f;
      fStop = sStop;
    }
    i = k;
  }
  open.resize(kept);
  st.comparedTo = to;
  return true;
}

std::size_t LineMatcher::FoldedBefore(std::size_t units) const {
  if (!fold_) return units;
  // The joined pair at folded position j takes source units [j + c, j + c + 2), c pairs
  // coming before it.
  std::size_t c = 0;
  for (std::size_t j : scratch_.joins) {
    if (j + c + 2 > units) break;
    ++c;
  }
  return units - c;
}

}  // namespace pd::search::engine
