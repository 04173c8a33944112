#include "search/engine/line_matcher.h"

#include <algorithm>
#include <cstring>

#include "search/engine/file_decoder.h"

namespace pd::search::engine {

namespace {
bool HasLineEnd(TextView t) { return t.find_first_of(u"\r\n") != TextView::npos; }

Text FoldedNeedle(TextView text, int caseMode) {
  Text t(text);
  if (caseMode == 0) FoldUpper(SystemUpperTable(), t.data(), t.size(), t.data());
  return t;
}
}  // namespace

// What one scan knows about the window: units_[0, len) is the decoded text not yet done
// with; position 0 lies on line `lineNo`, `lineColBase` units after that line's start.
struct LineMatcher::FileState {
  HitSink* sink = nullptr;
  std::size_t len = 0;
  std::size_t scanFrom = 0;  // units before this hold no line start
  std::uint64_t lineNo = 1;
  std::uint64_t lineColBase = 0;
  Text head;  // the line's first units, when the line began before the window
};

LineMatcher::LineMatcher(TextView searchText, int caseMode, const MatcherLimits& limits)
    : matchesNothing_((caseMode != 0 && caseMode != 1) || HasLineEnd(searchText)),
      foldCase_(caseMode == 0),
      upper_(caseMode == 0 ? &SystemUpperTable() : nullptr),
      finder_(std::make_shared<const NeedleFinder>(FoldedNeedle(searchText, caseMode))),
      blockBytes_(std::max<std::size_t>(limits.blockBytes, 4)),
      sampleBytes_(std::max<std::size_t>(limits.sampleBytes, 1)),
      lineTextUnits_(std::max<std::size_t>(limits.lineTextUnits, 1)),
      // The window holds at least one full line text and two needles.
      carryMax_(std::max({limits.windowUnits, lineTextUnits_, 2 * searchText.size() + 16})),
      unitCap_(carryMax_ + 2 * (blockBytes_ + sampleBytes_ + 8) + 16) {}

LineMatcher::LineMatcher(const LineMatcher& other)
    : matchesNothing_(other.matchesNothing_),
      foldCase_(other.foldCase_),
      upper_(other.upper_),
      finder_(other.finder_),
      blockBytes_(other.blockBytes_),
      sampleBytes_(other.sampleBytes_),
      lineTextUnits_(other.lineTextUnits_),
      carryMax_(other.carryMax_),
      unitCap_(other.unitCap_) {}

void LineMatcher::Reserve(std::size_t units) {
  if (units_.size() >= units) return;
  std::size_t size = std::min(unitCap_, std::max(units, 2 * units_.size()));
  units_.resize(size);
  if (foldCase_) folded_.resize(size);
}

void LineMatcher::Scan(ByteSource& source, const AbortFlag* abort, HitSink& sink) {
  if (matchesNothing_) return;
  // The byte buffer also holds what the decoder left unread: a cut character, or an
  // open encoding sample.
  // A file with fewer bytes than the text has units can't hold it: no byte decodes to
  // more than one unit.
  if (auto size = source.Size(); size && *size < finder_->size()) return;
  const std::size_t byteCap = blockBytes_ + sampleBytes_ + 8;
  if (bytes_.size() < byteCap) bytes_.resize(byteCap);

  FileDecoder decoder(sampleBytes_);
  FileState st;
  st.sink = &sink;
  std::size_t have = 0;
  bool eof = false;
  for (;;) {
    if (abort && abort->load(std::memory_order_relaxed) == kAbort) return;
    std::size_t want = std::min(byteCap, have + blockBytes_);
    while (have < want && !eof) {
      long long r = source.Read(bytes_.data() + have, want - have);
      if (r < 0) return;
      if (r == 0) eof = true;
      have += static_cast<std::size_t>(r);
    }
    // A block decodes to at most two units a byte.
    Reserve(st.len + 2 * have + 16);
    auto pr = decoder.Decode(bytes_.data(), have, eof, units_.data() + st.len);
    if (foldCase_) FoldUpper(*upper_, units_.data() + st.len, pr.written, folded_.data() + st.len);
    std::memmove(bytes_.data(), bytes_.data() + pr.read, have - pr.read);
    have -= pr.read;
    st.len += pr.written;
    if (!ProcessWindow(st, eof)) return;
    if (eof) return;
  }
}

void LineMatcher::Carry(FileState& st, std::size_t from) {
  std::size_t keep = st.len - from;
  if (from && keep) {
    std::memmove(units_.data(), units_.data() + from, keep * sizeof(char16_t));
    if (foldCase_) std::memmove(folded_.data(), folded_.data() + from, keep * sizeof(char16_t));
  }
  st.len = keep;
  // A CR at the very end may still turn out to be the first half of CR LF.
  st.scanFrom = keep && units_[keep - 1] == u'\r' ? keep - 1 : keep;
}

bool LineMatcher::ProcessWindow(FileState& st, bool last) {
  const char16_t* u = units_.data();
  const char16_t* hay = foldCase_ ? folded_.data() : u;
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
  const std::size_t m = finder_->size();
  bool ok = finder_->FindAll(hay, s, [&](std::size_t p) {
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
        std::size_t from = std::min(p + m, limit);
        text = TextView(u + cur, static_cast<std::size_t>(FindLineEnd(u + from, u + limit) - (u + cur)));
      }
      textReady = true;
    }
    return st.sink->Add(curLine, colBase + (p - cur) + 1, text);
  });
  if (!ok) return false;
  if (last) return true;  // no line after the end of the file needs its number
  st.lineNo = curLine + CountLineEnds(u + countedTo, u + s);
  st.lineColBase = 0;
  st.head.clear();
  Carry(st, s);
  if (!last && st.len >= carryMax_) return ProcessLongLine(st);
  return true;
}

// The window holds the middle of a line longer than the window: search all but the
// last units (which may begin a hit that ends in the next block) and move on.
bool LineMatcher::ProcessLongLine(FileState& st) {
  const char16_t* u = units_.data();
  const char16_t* hay = foldCase_ ? folded_.data() : u;
  const std::size_t len = st.len;
  const std::size_t m = finder_->size();
  std::size_t keep = m ? m - 1 : 0;
  if (u[len - 1] == u'\r') keep = std::max<std::size_t>(keep, 1);
  if (st.lineColBase == 0) st.head.assign(u, std::min(len, lineTextUnits_));
  std::size_t searchLen = len - keep + std::max<std::size_t>(m, 1) - 1;
  bool ok = finder_->FindAll(hay, searchLen, [&](std::size_t p) {
    return st.sink->Add(st.lineNo, st.lineColBase + p + 1, st.head);
  });
  if (!ok) return false;
  st.lineColBase += len - keep;
  Carry(st, len - keep);
  return true;
}

}  // namespace pd::search::engine
