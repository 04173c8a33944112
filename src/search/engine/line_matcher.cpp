#include "search/engine/line_matcher.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "common/codepage_table.h"
#include "common/utf8.h"
#include "search/engine/file_decoder.h"
#include "search/engine/raw_scan.h"

namespace pd::search::engine {

namespace {
bool HasLineEnd(TextView t) { return t.find_first_of(u"\r\n") != TextView::npos; }

const FoldTable* FoldFor(MatchOptions options) {
  return FoldTable::For(options.IgnoresCase(), options.foldWidthKana);
}

bool IsAscii(TextView t) {
  return std::all_of(t.begin(), t.end(), [](char16_t u) { return u < 0x80; });
}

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

constexpr std::size_t kMostForms = 8;

// The raw scan looks for the bytes of the text's first this many units: a hit holds them
// as it holds the whole text's, and the lines they are found in are searched in full
// (a text may be as large as the clipboard's).
constexpr std::size_t kRawFormUnits = 1024;

TextView RawFormPart(TextView text) { return text.substr(0, kRawFormUnits); }

}  // namespace

// The byte strings the raw scan looks for, by what is known of the file's encoding.
struct LineMatcher::RawPlan {
  std::vector<RawFilter> ascii;  // while the bytes are all ASCII
  std::vector<RawFilter> utf8;
  std::vector<RawFilter> codePage;
  std::vector<RawFilter> eucJp;
  bool utf8Ok = true;
  bool codePageOk = true;
  bool eucJpOk = true;
  // Every encoding looks for the same bytes: where none are, the encoding is of no account.
  bool sameBytes = false;

  bool codePageIsUtf8 = false;

  const std::vector<RawFilter>* For(Encoding enc) const {
    if (enc == Encoding::Undecided) return &ascii;
    if (enc == Encoding::Utf8 || (enc == Encoding::CodePage && codePageIsUtf8))
      return utf8Ok ? &utf8 : nullptr;
    if (enc == Encoding::CodePage) return codePageOk ? &codePage : nullptr;
    if (enc == Encoding::EucJp) return eucJpOk ? &eucJp : nullptr;
    return nullptr;  // UTF-16 and ISO-2022-JP are decoded
  }

  using Pairs = std::vector<std::pair<char16_t, char16_t>>;  // half-width letter and mark

  // Adds the forms of each unit in a code page's table, and of each pair the forms of its
  // letter followed by each form of its mark. False when there is no table, or a unit or
  // a pair has too many forms.
  static bool AddCodePageForms(const codepage::DecodeTable* table,
                               const std::vector<char16_t>& units, const Pairs& pairs,
                               std::vector<RawFilter>& list) {
    if (!table) return false;
    std::vector<char16_t> wanted(units);
    for (auto [letter, mark] : pairs) wanted.insert(wanted.end(), {letter, mark});
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    const std::vector<UnitForms> forms = CodePageFormsOfEach(*table, wanted, kMostForms);
    auto of = [&](char16_t u) -> const UnitForms& {
      return forms[std::lower_bound(wanted.begin(), wanted.end(), u) - wanted.begin()];
    };
    for (char16_t u : units) {
      const UnitForms& f = of(u);
      if (!f.ok) return false;
      for (const std::string& form : f.forms) list.emplace_back(form, false);
    }
    for (auto [letter, mark] : pairs) {
      const UnitForms &first = of(letter), &second = of(mark);
      if (!first.ok || !second.ok || first.forms.size() * second.forms.size() > kMostForms)
        return false;
      for (const std::string& f : first.forms)
        for (const std::string& g : second.forms) list.emplace_back(f + g, false);
    }
    return true;
  }

  // Adds the UTF-8, code-page and EUC-JP forms of units and pairs that can stand for a
  // unit of the text.
  void AddSources(const std::vector<char16_t>& units, const Pairs& pairs,
                  const codepage::DecodeTable& table) {
    std::string form;
    for (char16_t u : units) {
      if (PlainUtf8(TextView(&u, 1), form)) utf8.emplace_back(form, false);
      else utf8Ok = false;
    }
    for (auto [letter, mark] : pairs) {
      const char16_t pair[] = {letter, mark};
      PlainUtf8(TextView(pair, 2), form);
      utf8.emplace_back(form, false);
    }
    if (!AddCodePageForms(&table, units, pairs, codePage)) codePageOk = false;
    if (!AddCodePageForms(codepage::DecodeTable::EucJp(), units, pairs, eucJp)) eucJpOk = false;
  }

  // The more forms, the more passes over the bytes: past this many, decoding is as fast.
  static constexpr std::size_t kMostFilters = 32;
  void CapFilters() {
    utf8Ok = utf8Ok && utf8.size() <= kMostFilters;
    codePageOk = codePageOk && codePage.size() <= kMostFilters;
    eucJpOk = eucJpOk && eucJp.size() <= kMostFilters;
  }

  // The plan for the folded text (the text itself when nothing is folded).
  static std::shared_ptr<const RawPlan> Make(TextView folded, MatchOptions options,
                                             const codepage::DecodeTable& table) {
    if (folded.empty() || !table.KeepsAscii()) return nullptr;
    const FoldTable* fold = FoldFor(options);
    if (IsAscii(folded)) return MakeAscii(RawFormPart(folded), options, fold, table);
    if (options.foldWidthKana) return MakeFolded(folded, *fold, table);
    return MakeExact(folded, options, table);
  }

  // A text that is ASCII once folded: its bytes, in any encoding, with the letters in
  // either case when case is ignored; and the forms of every non-ASCII unit that folds
  // onto one of its units (U+0131 and U+017F onto I and S, full-width forms onto ASCII).
  static std::shared_ptr<const RawPlan> MakeAscii(TextView folded, MatchOptions options,
                                                  const FoldTable* fold,
                                                  const codepage::DecodeTable& table) {
    const bool caseless = options.IgnoresCase();
    if (fold && !(caseless ? fold->asciiUpper() : fold->asciiSame())) return nullptr;
    auto plan = std::make_shared<RawPlan>();
    plan->codePageIsUtf8 = table.IsUtf8();
    std::string form;
    PlainUtf8(folded, form);
    // One filter, its bytes shared by every encoding's list.
    const RawFilter same(std::move(form), caseless);
    for (auto* list : {&plan->ascii, &plan->utf8, &plan->codePage, &plan->eucJp})
      list->push_back(same);
    if (fold) {
      std::bitset<0x80> inText;  // a text may be as large as the clipboard's
      for (char16_t u : folded) inText.set(u);
      // In UTF-8 the full-width forms all begin EF BC or EF BD: one filter finds them all.
      std::vector<char16_t> fullWidth, others;
      for (unsigned u = 0x80; u < 0x10000; ++u) {
        const char16_t to = (*fold)[static_cast<char16_t>(u)];
        if (to >= 0x80 || !inText[to]) continue;
        (u >= 0xFF01 && u <= 0xFF5E ? fullWidth : others).push_back(static_cast<char16_t>(u));
      }
      plan->AddSources(others, {}, table);
      if (!fullWidth.empty()) {
        plan->utf8.emplace_back(std::string("\xEF\xBD"), std::string("\x00\x01", 2));
        if (!AddCodePageForms(&table, fullWidth, {}, plan->codePage)) plan->codePageOk = false;
        if (!AddCodePageForms(codepage::DecodeTable::EucJp(), fullWidth, {}, plan->eucJp))
          plan->eucJpOk = false;
      }
      plan->CapFilters();
    }
    plan->sameBytes = plan->utf8Ok && plan->codePageOk && plan->eucJpOk &&
                      plan->utf8.size() == 1 && plan->codePage.size() == 1 &&
                      plan->eucJp.size() == 1;
    return plan;
  }

  // A text with a non-ASCII unit, width and kana folded: every unit that folds onto the
  // text's unit of fewest such forms, and every letter-and-mark pair that does. No plain
  // ASCII byte holds it.
  static std::shared_ptr<const RawPlan> MakeFolded(TextView folded, const FoldTable& fold,
                                                   const codepage::DecodeTable& table) {
    struct Sources {
      std::vector<char16_t> units;
      Pairs pairs;
      bool usable = true;  // no ASCII unit, surrogate or U+FFFD among them
    };
    auto sourcesOf = [&](char16_t c) {
      Sources s;
      for (unsigned u = 0; u < 0x10000; ++u) {
        if (fold[static_cast<char16_t>(u)] != c) continue;
        if (u < 0x80 || (u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFD) s.usable = false;
        s.units.push_back(static_cast<char16_t>(u));
      }
      if (fold.joins())
        for (char16_t letter = 0xFF61; letter <= 0xFF9D; ++letter)
          for (char16_t mark : {u'\uFF9E', u'\uFF9F'})
            if (char16_t j = JoinHalfWidthVoiced(letter, mark); j && fold[j] == c)
              s.pairs.emplace_back(letter, mark);
      return s;
    };
    std::optional<Sources> best;
    // The first few different units are enough to find one with few forms (a text may be
    // as large as the clipboard's).
    constexpr std::size_t kMostLookedAt = 16;
    std::bitset<0x10000> seen;
    for (std::size_t i = 0, looked = 0; i < folded.size() && looked < kMostLookedAt; ++i) {
      if (seen[folded[i]]) continue;
      seen.set(folded[i]);
      ++looked;
      Sources s = sourcesOf(folded[i]);
      if (s.usable && (!best || s.units.size() + s.pairs.size() <
                                    best->units.size() + best->pairs.size()))
        best = std::move(s);
    }
    if (!best) return nullptr;
    auto plan = std::make_shared<RawPlan>();
    plan->codePageIsUtf8 = table.IsUtf8();
    plan->AddSources(best->units, best->pairs, table);
    plan->CapFilters();
    return plan;
  }

  // A text with a non-ASCII unit, compared exactly: its UTF-8 form, and in a code page
  // the forms of its first non-ASCII unit.
  static std::shared_ptr<const RawPlan> MakeExact(TextView text, MatchOptions options,
                                                  const codepage::DecodeTable& table) {
    if (!options.Exact()) return nullptr;
    auto plan = std::make_shared<RawPlan>();
    plan->codePageIsUtf8 = table.IsUtf8();
    std::string form;
    if (PlainUtf8(RawFormPart(text), form)) plan->utf8.emplace_back(form, false);
    else plan->utf8Ok = false;
    char16_t probe = *std::find_if(text.begin(), text.end(), [](char16_t u) { return u >= 0x80; });
    if (!AddCodePageForms(&table, {probe}, {}, plan->codePage)) plan->codePageOk = false;
    if (!AddCodePageForms(codepage::DecodeTable::EucJp(), {probe}, {}, plan->eucJp))
      plan->eucJpOk = false;
    return plan;
  }
};

// A place of a long line where a hit may begin: the line's folded units from there on
// match the text's as far as they have been compared.
struct LineMatcher::OpenHit {
  std::uint64_t folded;  // where it begins among the line's folded units
  std::uint64_t column;  // and among its units, from 0
};

// What one scan knows about the window: scratch_.units[0, len) is the decoded text not yet done
// with; position 0 lies on line `lineNo`, `lineColBase` units after that line's start.
struct LineMatcher::FileState {
  HitSink* sink = nullptr;
  std::size_t len = 0;
  std::size_t scanFrom = 0;  // units before this hold no line start
  std::uint64_t lineNo = 1;
  std::uint64_t lineColBase = 0;
  Text head;  // the line's first units, when the line began before the window
  // A line longer than the window searched by the text's first units: the line's folded
  // units before the window, how far the open places are compared, and those places.
  std::uint64_t foldedBase = 0;
  std::uint64_t comparedTo = 0;
  std::vector<OpenHit> open;  // ascending
};

struct LineMatcher::Plans {
  Text text;  // given up once the plans are made
  MatchOptions options;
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

// Whether a half-width letter at the window's end may still join the mark after it.
bool MayJoinNext(char16_t u) {
  return JoinHalfWidthVoiced(u, u'\uFF9E') || JoinHalfWidthVoiced(u, u'\uFF9F');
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
      matchesNothing_(options.FindsNothing() || HasLineEnd(searchText)),
      skipBinary_(options.skipBinary),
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
  if (2 * needleUnits_ + 16 > std::max(windowUnits_, lineTextUnits_))
    plans_->probeUnits = std::max<std::size_t>(limits.probeUnits, 1);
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
    if (const FoldTable* fold = FoldFor(plans.options))
      needle.resize(FoldUnits(*fold, needle.data(), needle.size(), needle.data(), nullptr));
    plans.raw = RawPlan::Make(needle, plans.options, codePage_);
    plans.probe = ProbeFinder(needle, plans.probeUnits);
    plans.finder = std::make_shared<const NeedleFinder>(std::move(needle));
  });
  finder_ = plans.finder.get();
  probe_ = plans.probe.get();
  if (probe_) SizeWindow(probe_->size());
  raw_ = plans.raw.get();
  checkLeadLineEnds_ = raw_ && (testLeadLineEnds_ || !codePage_.LeadsKeepLineEnds());
  ready_ = true;
}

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

template <typename Place>
bool LineMatcher::ReportHits(std::size_t units, HitSink& sink, Place&& place,
                             std::size_t startsBelow, FileState* open) {
  std::size_t n = 0;
  const char16_t* hay = Haystack(units, n);
  if (open && !open->open.empty() && !ContinueOpen(*open, hay, n)) return false;
  const std::size_t m = finder_->size();
  auto report = [&](std::size_t from, std::size_t length) {
    if (from >= startsBelow) return true;
    const HitPlace at = place(from, length);
    return sink.Add(at.line, at.column + 1, at.text, length);
  };
  if (!fold_ || scratch_.joins.empty())
    return finder_->FindAll(hay, n, [&](std::size_t p) { return report(p, m); });
  // Joined pairs make the folded text shorter: each hit's start and end are taken back.
  FoldedPlaces starts(scratch_.joins), ends(scratch_.joins);
  return finder_->FindAll(hay, n, [&](std::size_t p) {
    const std::size_t from = starts.Source(p);
    return report(from, ends.Source(p + m) - from);
  });
}

void LineMatcher::Scan(ByteSource& source, const AbortFlag* abort, HitSink& sink) {
  if (matchesNothing_) return;
  // A file with fewer bytes than the text has units can't hold it: no byte decodes to
  // more than one unit.
  if (auto size = source.Size(); size && *size < needleUnits_) return;
  Ready();
  if (raw_) return ScanRaw(source, abort, sink, nullptr);
  FileDecoder decoder(sampleBytes_, codePage_);
  FileState st;
  st.sink = &sink;
  DecodeFrom(source, abort, decoder, st, 0, false);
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
}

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
    std::memmove(scratch_.bytes.get(), scratch_.bytes.get() + pr.read, have - pr.read);
    have -= pr.read;
    st.len += pr.written;
    if (!ProcessWindow(st, last)) return;
    if (last) return;
  }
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
    s.enc = Encoding::Utf8;
    s.pos = start.markLength;
    s.filters = s.plan.For(s.enc);
    if (!s.filters) {
      HandOver(s, s.pos, false);
      return false;
    }
  }
  return true;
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
  const std::size_t stop = t.limit;
  const bool textRules = !s.binary && codepage::DecodeTable::EucJp();
  using Kind = DecidingByte::Kind;
  while (s.enc == Encoding::Undecided) {
    const DecidingByte d = FindDecidingByte(s.b, std::max(s.asciiTo, s.pos), stop, s.have, s.eof,
                                            textRules && !s.escapesText);
    const std::size_t f = d.at;
    s.asciiTo = f;
    if (d.kind == Kind::None) return true;
    // Reading stops a whole sample past the piece's end, so a cut sample is the file's end.
    if (d.kind == Kind::CutEscape || (s.have - f < sampleBytes_ && !s.eof)) {
      // The escape or the sample is not all here: the lines before it first.
      t.limit = f;
      t.atEnd = false;
      return true;
    }
    const std::size_t sample = std::min(s.have - f, sampleBytes_);
    if (d.kind == Kind::JisEscape) {
      if (!SampleIsIso2022Jp(s.b + f, sample)) {
        s.escapesText = true;  // looked for again from the same byte, as a character
        continue;
      }
      // The lines before it are ASCII, which reads the same.
      s.enc = Encoding::Iso2022Jp;
      HandOver(s, s.pos, false);
      return false;
    }
    s.enc = JudgeSample(s.b + f, sample, textRules);
    s.filters = s.plan.For(s.enc);
    if (!s.filters) {
      HandOver(s, s.pos, false);
      return false;
    }
  }
  return true;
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
    Reserve(2 * (lineEnd - ls) + 16);
    std::size_t units = DecodeLine(b + ls, lineEnd - ls, s.enc, scratch_.units.data());
    if (le < cut) --units;  // the line end
    const TextView text(scratch_.units.data(), std::min(units, lineTextUnits_));
    const std::uint64_t line = s.lineNo;
    if (!ReportHits(units, s.sink,
                    [&](std::size_t p, std::size_t) { return HitPlace{line, p, text}; })) {
      FinishRaw(s, FilePiece::End::Refused);
      return false;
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

void LineMatcher::Carry(FileState& st, std::size_t from) {
  std::size_t keep = st.len - from;
  if (from && keep)
    std::memmove(scratch_.units.data(), scratch_.units.data() + from, keep * sizeof(char16_t));
  st.len = keep;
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
    return HitPlace{curLine, colBase + (p - cur), text};
  }, ~std::size_t{0}, &st);
  if (!ok) return false;
  if (last) return true;  // no line after the end of the file needs its number
  st.lineNo = curLine + CountLineEnds(u + countedTo, u + s);
  st.lineColBase = 0;
  st.head.clear();
  // What was open of a long line ends with it.
  st.open.clear();
  st.foldedBase = st.comparedTo = 0;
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
  if (st.lineColBase == 0) st.head.assign(u, std::min(len - (endsInCr ? 1 : 0), lineTextUnits_));
  bool ok = probe_ ? ProbeLongLine(st, cut)
                   : ReportHits(
                         len, *st.sink,
                         [&](std::size_t p, std::size_t) {
                           return HitPlace{st.lineNo, st.lineColBase + p, st.head};
                         },
                         cut);
  if (!ok) return false;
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
    ok = st.sink->Add(st.lineNo, column + 1, st.head, static_cast<std::size_t>(end - column));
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
    return st.sink->Add(st.lineNo, h.column + 1, st.head, static_cast<std::size_t>(end - h.column));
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

}  // namespace pd::search::engine
