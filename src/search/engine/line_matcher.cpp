#include "search/engine/line_matcher.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include "search/engine/byte_plans.h"
#include "search/engine/decoding_scan.h"
#include "search/engine/file_decoder.h"
#include "search/engine/regex_literals.h"

// The matcher's construction, its plans and its entry points, and the one way a hit is
// reported. The byte plans are made in byte_plans.cpp, the raw scan is raw_line_scan.cpp's
// and the decoding scan decoding_scan.cpp's.
namespace pd::search::engine {

namespace {
bool HasLineEnd(TextView t) { return t.find_first_of(u"\r\n") != TextView::npos; }

const FoldTable* FoldFor(MatchOptions options) {
  return FoldTable::For(options.IgnoresCase(), options.foldWidthKana);
}
}  // namespace

struct LineMatcher::Plans {
  Text text;  // given up once the plans are made
  MatchOptions options;
  std::shared_ptr<const RegexMatcher> regex;  // the text compiled, when it is a pattern
  std::vector<Text> literals;  // what every match of the pattern holds one of
  std::atomic<std::uint64_t> limitedLines{0};
  std::size_t probeUnits = 0;  // the probe's length, when long lines may be searched so
  std::once_flag made;
  std::shared_ptr<const NeedleFinder> finder;
  std::shared_ptr<const NeedleFinder> probe;  // null when the window holds two needles
  std::shared_ptr<const RawPlan> raw;
};

namespace {

// The most places of one line that may be matching the text at once, for a long line to
// be searched by the text's first units.
constexpr std::size_t kMostOpen = std::size_t{1} << 16;

// The finder of the needle's first `units`, when a long line can be searched by them: two
// places of a line that both match the needle so far lie as far apart as the needle holds
// its start again, so that the needle holding it at few places bounds the open places.
std::shared_ptr<const NeedleFinder> ProbeFinder(TextView needle, std::size_t units) {
  if (units == 0 || units >= needle.size()) return nullptr;
  auto probe = std::make_shared<const NeedleFinder>(Text(needle.substr(0, units)));
  std::size_t again = 0;
  probe->FindAll(needle.data() + 1, needle.size() - 1, [&](std::size_t) { return ++again < kMostOpen; });
  return again < kMostOpen ? probe : nullptr;
}

}  // namespace

LineMatcher::LineMatcher(TextView searchText, MatchOptions options, const MatcherLimits& limits,
                         const codepage::DecodeTable& codePage)
    : LineMatcher(Owned{}, Text(searchText), options, limits, codePage) {}

LineMatcher LineMatcher::Taking(Text searchText, MatchOptions options, const MatcherLimits& limits,
                                const codepage::DecodeTable& codePage) {
  return LineMatcher(Owned{}, std::move(searchText), options, limits, codePage);
}

LineMatcher::LineMatcher(Owned, Text searchText, MatchOptions options, const MatcherLimits& limits,
                         const codepage::DecodeTable& codePage)
    : codePage_(codePage),
      matchesNothing_(options.FindsNothing() || (!options.regex && HasLineEnd(searchText))),
      skipBinary_(options.skipBinary),
      wholeWord_(options.wholeWord),
      fold_(FoldFor(options)),
      plans_(std::make_shared<Plans>()),
      needleUnits_(options.foldWidthKana ? JoinedLength(searchText) : searchText.size()),
      testLeadLineEnds_(limits.rawCheckLeadLineEnds),
      blockBytes_(std::max<std::size_t>(limits.blockBytes, 4)),
      sampleBytes_(std::max<std::size_t>(limits.sampleBytes, 1)),
      lineTextUnits_(std::max<std::size_t>(limits.lineTextUnits, 1)),
      windowUnits_(limits.windowUnits),
      rawCap_(std::max<std::size_t>(limits.rawBytes, 16)) {
  // The window holds two needles, unless long lines are searched by the text's first
  // units (known once the plans are made).
  SizeWindow(searchText.size());
  if (options.regex) {
    // A file too short for the shortest literal every match holds can't hold a match.
    plans_->regex = RegexMatcher::Compile(searchText, options);
    if (!plans_->regex) matchesNothing_ = true;
    plans_->literals = RegexFilterLiterals(searchText, options);
    needleUnits_ = ~std::size_t{0};
    for (const Text& l : plans_->literals) needleUnits_ = std::min(needleUnits_, l.size());
    if (plans_->literals.empty()) needleUnits_ = 0;
  } else if (2 * needleUnits_ + 16 > std::max(windowUnits_, lineTextUnits_)) {
    plans_->probeUnits = std::max<std::size_t>(limits.probeUnits, 1);
  }
  // A text no line can hold is not even kept.
  if (!matchesNothing_) plans_->text = std::move(searchText);
  plans_->options = options;
}

void LineMatcher::SizeWindow(std::size_t held) {
  // The window holds at least one full line text and two of what a hit must show in it.
  carryMax_ = std::max({windowUnits_, lineTextUnits_, 2 * held + 16});
  unitCap_ = carryMax_ + 2 * (blockBytes_ + sampleBytes_ + 8) + 16;
  rawLineMax_ = (unitCap_ - 32) / 2;
}

void LineMatcher::Ready() {
  if (ready_) return;
  Plans& plans = *plans_;
  std::call_once(plans.made, [&] {
    // The text becomes the needle, folded where it lies: a clipboard's may be hundreds of MB.
    Text needle = std::move(plans.text);
    const FoldTable* fold = FoldFor(plans.options);
    if (fold)
      needle.resize(FoldUnits(*fold, needle.data(), needle.size(), needle.data(), nullptr));
    if (plans.regex) {
      // The byte search looks for the literals; the finder stands for a match's length
      // where a long line is cut.
      std::vector<std::shared_ptr<const RawPlan>> parts;
      for (Text& l : plans.literals) {
        if (fold) l.resize(FoldUnits(*fold, l.data(), l.size(), l.data(), nullptr));
        parts.push_back(RawPlan::Make(l, plans.options, fold, codePage_));
      }
      plans.raw = RawPlan::AnyOf(parts);
    } else {
      plans.raw = RawPlan::Make(needle, plans.options, fold, codePage_);
    }
    plans.probe = ProbeFinder(needle, plans.probeUnits);
    plans.finder = std::make_shared<const NeedleFinder>(std::move(needle));
  });
  finder_ = plans.finder.get();
  probe_ = plans.probe.get();
  if (probe_) SizeWindow(probe_->size());
  raw_ = plans.raw.get();
  regex_ = plans.regex.get();
  checkLeadLineEnds_ = raw_ && (testLeadLineEnds_ || !codePage_.LeadsKeepLineEnds());
  ready_ = true;
}

bool LineMatcher::SplitsFiles(std::uint64_t fileBytes) {
  if (matchesNothing_ || fileBytes < needleUnits_) return false;
  Ready();
  return raw_ != nullptr;
}

bool LineMatcher::SplitsFileStarting(const unsigned char* p, std::size_t n, bool& binary) const {
  const FileStart start = JudgeFileStart(p, n, sampleBytes_);
  binary = start.binary;
  if (start.encoding == Encoding::Utf16Le || start.encoding == Encoding::Utf16Be) return false;
  return !(start.binary && skipBinary_);
}

void LineMatcher::EnsureBytes(std::size_t n) {
  if (scratch_.bytesCap >= n) return;
  scratch_.bytes.reset(new unsigned char[n]);  // left uninitialised: only bytes read are looked at
  scratch_.bytesCap = n;
}

void LineMatcher::Reserve(std::size_t units) {
  if (scratch_.units.size() >= units) return;
  std::size_t size = std::min(unitCap_, std::max(units, 2 * scratch_.units.size()));
  scratch_.units.resize(size);
  if (fold_) scratch_.folded.resize(size);
}

const char16_t* LineMatcher::Haystack(std::size_t units, std::size_t& n) {
  if (!fold_) {
    n = units;
    return scratch_.units.data();
  }
  n = FoldUnits(*fold_, scratch_.units.data(), units, scratch_.folded.data(), &scratch_.joins);
  return scratch_.folded.data();
}

bool LineMatcher::ReportHits(std::size_t units, HitSink& sink, PlaceOf place,
                             std::size_t startsBelow, FileState* open, WordKind before) {
  const TextView window(scratch_.units.data(), units);
  auto report = [&](std::size_t from, std::size_t length) {
    if (from >= startsBelow) return true;
    // Whole words: the characters beside the hit, as the file has them.
    if (wholeWord_ && !((from ? IsWordEdge(window, from) : IsWordEdgeAfter(before, window, 0)) &&
                        IsWordEdge(window, from + length)))
      return true;
    const HitPlace at = place(from, length);
    return sink.AddAt(at.line, at.column + 1, at.text, length, at.lineByte, at.encoding);
  };
  if (regex_) return ReportRegexHits(units, report);
  std::size_t n = 0;
  const char16_t* hay = Haystack(units, n);
  if (open && !open->open.empty() && !ContinueOpen(*open, hay, n)) return false;
  const std::size_t m = finder_->size();
  if (!fold_ || scratch_.joins.empty())
    return finder_->FindAll(hay, n, [&](std::size_t p) { return report(p, m); });
  // Joined pairs make the folded text shorter: each hit's start and end are taken back.
  FoldedPlaces starts(scratch_.joins), ends(scratch_.joins);
  return finder_->FindAll(hay, n, [&](std::size_t p) {
    const std::size_t from = starts.Source(p);
    return report(from, ends.Source(p + m) - from);
  });
}

RegexMatcher::Scratch& LineMatcher::RegexScratch() {
  if (!scratch_.regex) scratch_.regex = regex_->NewScratch();
  return *scratch_.regex;
}

bool LineMatcher::RegexMayMatch(const unsigned char* line, std::size_t n) {
  if (!regex_) return true;
  return regex_->MayMatchBytes(line, n, RegexScratch());
}

template <typename Report>
bool LineMatcher::ReportRegexHits(std::size_t units, Report&& report) {
  RegexMatcher::Scratch& scratch = RegexScratch();
  const char16_t* u = scratch_.units.data();
  for (std::size_t ls = 0; ls < units;) {
    std::size_t le = ls;
    while (le < units && !IsLineEndUnit(u[le])) ++le;
    if (le > ls) {
      if (!regex_->Matches(u + ls, le - ls, scratch, scratch_.matches)) ++limited_;
      for (const RegexMatcher::Match& m : scratch_.matches)
        if (!report(ls + m.from, m.length)) return false;
    }
    ls = le + 1;
  }
  return true;
}

void LineMatcher::Scan(ByteSource& source, const AbortFlag* abort, HitSink& sink) {
  if (matchesNothing_) return;
  // A file with fewer bytes than the text has units can't hold it: no byte decodes to
  // more than one unit.
  if (auto size = source.Size(); size && *size < needleUnits_) return;
  Ready();
  if (raw_) {
    ScanRaw(source, abort, sink, nullptr);
  } else {
    FileDecoder decoder(sampleBytes_, codePage_);
    FileState st;
    st.sink = &sink;
    st.starts.Reset(1, 0);
    DecodeFrom(source, abort, decoder, st, 0, false);
  }
  AddLimitedLines(std::exchange(limited_, 0));
}

std::uint64_t LineMatcher::LimitedLines() const {
  return plans_->limitedLines.load(std::memory_order_relaxed);
}

void LineMatcher::AddLimitedLines(std::uint64_t lines) {
  if (lines) plans_->limitedLines.fetch_add(lines, std::memory_order_relaxed);
}

void LineMatcher::ScanPiece(ByteSource& source, const AbortFlag* abort, HitSink& sink,
                            FilePiece& piece) {
  piece.decided = piece.encoding;
  piece.lineEnds = 0;
  if (!matchesNothing_) Ready();
  if (!raw_) {
    piece.end = FilePiece::End::GaveUp;
    return;
  }
  ScanRaw(source, abort, sink, &piece);
  piece.limitedLines = std::exchange(limited_, 0);
}

}  // namespace pd::search::engine
