// A search text longer than half the window: a line longer than the window is searched by
// the text's first units, and each place they are found is compared on as the line goes
// by. Whatever the buffers, the encodings and the folding, the hits are the reference's;
// a run with a text of hundreds of thousands of units beside a large file split into
// pieces finds its hits where they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "search/engine/hit_list_sink.h"
#include "search/engine/japanese_encodings.h"
#include "search/engine/matcher_helpers.h"
#include "search/engine/memory_file_system.h"
#include "search/engine/random_limits.h"
#include "search/engine/reference_ssf.h"
#include "search/engine/search_run.h"

namespace pd::search::engine::test {
namespace {

// Pieces that fold onto one another or nearly do, so that the line holds many places
// matching the text's start and few matching all of it.
const std::vector<Text>& LinePieces() {
  static const std::vector<Text> pieces = {u"a", u"ab", u"b", u"A", u"ａ", u" ", u"ｶ", u"ﾞ",
                                           u"ｶﾞ", u"ガ", u"が", u"日本", u"ſ", u"S"};
  return pieces;
}

// Lines of random pieces; or, periodic, of one short pattern over and over, now and then
// broken by another piece, so that many places a step apart match the text at once and
// some stop matching where the pattern breaks.
Text RandomLines(std::mt19937& rng, Encoded e, bool periodic) {
  static const char16_t* const kEnds[] = {u"\n", u"\r\n", u"\r"};
  static const char16_t* const kPatterns[] = {u"a", u"ab", u"aab", u"ｶﾞ", u"aｶﾞ", u"ガｶﾞ"};
  const Text pattern = kPatterns[rng() % std::size(kPatterns)];
  Text text;
  for (int line = 0, lines = 1 + static_cast<int>(rng() % 4); line < lines; ++line) {
    if (line) text += kEnds[rng() % 3];
    for (std::size_t i = 0, n = rng() % 90; i < n; ++i) {
      const Text& p = periodic && rng() % 30 ? pattern : LinePieces()[rng() % LinePieces().size()];
      if (Holds(e, p)) text += p;
    }
  }
  return text;
}

TEST(LongText, AgreesWithTheReferenceOnRandomInput) {
  std::mt19937 rng(20270301);
  for (int round = 0; round < 1500; ++round) {
    MatcherLimits lim = RandomSmallLimits(rng, round, 24);
    lim.probeUnits = 1 + rng() % 6;
    const Encoded e = AllEncodings()[rng() % AllEncodings().size()];
    const bool periodic = round % 3 == 0;
    const Text lines = RandomLines(rng, e, periodic);
    const std::string bytes = EncodedBytes(lines, e);
    const Text decoded = ReferenceDecode(bytes, lim.sampleBytes);
    // The text is taken from the file, from one line, longer than half the window; now
    // and then it is changed at its end, so that its start is found without a hit.
    std::size_t from = decoded.empty() ? 0 : rng() % decoded.size();
    Text text = decoded.substr(from, 9 + rng() % 30);
    text = text.substr(0, std::min(text.size(), text.find_first_of(u"\r\n")));
    if (text.size() < 9) text = periodic ? Text(12, u'a') : Text(u"abababababab");
    if (round % 7 == 0) text.back() = text.back() == u'a' ? u'b' : u'a';
    const MatchOptions options{.caseMode = static_cast<int>(rng() % 2),
                               .foldWidthKana = round % 3 != 0};
    LineMatcher matcher(text, options, lim);
    const std::size_t step = 1 + rng() % 9;
    const HitList want = ReferenceSsfHits(u"f", decoded, text, options.caseMode,
                                          options.foldWidthKana, lim.lineTextUnits);
    const HitList got = ScanHits(matcher, bytes, step);
    if (got == want) continue;
    ADD_FAILURE() << "round " << round << " " << EncodedName(e) << " mode " << options.caseMode
                  << " fold " << options.foldWidthKana << " text " << ToUtf8(text) << " file "
                  << ToUtf8(lines) << " block " << lim.blockBytes << " sample "
                  << lim.sampleBytes << " window " << lim.windowUnits << " line text "
                  << lim.lineTextUnits << " raw " << lim.rawBytes << " lead line ends "
                  << lim.rawCheckLeadLineEnds << " probe "
                  << lim.probeUnits << " step " << step;
    EXPECT_EQ(Described(got), Described(want));
    return;
  }
}

// A line holding the text twice, overlapping, with places matching most of it around:
// every hit is found, and a refusing sink ends the scan at the first.
TEST(LongText, OverlappingHitsOnALongLine) {
  MatcherLimits lim;
  lim.blockBytes = 7;
  lim.sampleBytes = 4;
  lim.rawBytes = 16;  // the lines go to the decoding
  lim.windowUnits = 16;
  lim.lineTextUnits = 8;
  lim.probeUnits = 3;
  const Text text(40, u'a');
  // 45 a's hold it at 6 places; 39 a's (just short) hold it at none.
  const std::string bytes = std::string(39, 'a') + "b" + std::string(45, 'a') + "\n" +
                            std::string(39, 'a');
  const HitList got = MatchHits(bytes, text, {.caseMode = 1}, lim);
  const HitList want = ReferenceSsfHits(u"f", FromUtf8(bytes), text, 1, false, lim.lineTextUnits);
  ASSERT_EQ(want.entries.size(), 6u);
  EXPECT_EQ(Described(got), Described(want));

  LineMatcher m(text, {.caseMode = 1}, lim);
  MemoryByteSource src(bytes);
  CollectingSink one(1);
  m.Scan(src, nullptr, one);
  EXPECT_EQ(Utf8All(one.entries), std::vector<std::string>{ToUtf8(want.entries[0])});
}

// Random words, as a copied document's, without line breaks.
std::string Words(std::mt19937& rng, std::size_t size) {
  static const char* const kWords[] = {"alpha ", "beta ", "gamma ", "delta ", "return ", "value "};
  std::string out;
  while (out.size() < size) out += kWords[rng() % 6];
  out.resize(size);
  return out;
}

// The default buffers, a text of 700,000 units and a file of a few MB split into pieces
// among four threads: the one line that holds the text (longer than the raw buffer, so
// that it is decoded) gives its hit with its line and column, in either case mode and
// with width folded; a text that differs in its last unit gives none.
TEST(SearchRunLongText, AHugeTextBesideALargeFile) {
  std::mt19937 rng(7);
  const std::string text = Words(rng, 700000);
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += Words(rng, rng() % 120) + "\n";
  const std::string before = lines.substr(0, lines.find('\n', lines.size() / 2) + 1);
  const std::string file =
      before + "xy" + text + Words(rng, 500000) + "\n" + lines.substr(before.size());
  const std::uint64_t line = 1 + std::count(before.begin(), before.end(), '\n');
  MemoryFileSystem fs;
  fs.AddFile(u"d\\big.txt", file);
  fs.AddFile(u"d\\small.txt", lines.substr(0, 4000));
  struct Row {
    const char* name;
    std::string text;
    MatchOptions options;
    bool hit;
  };
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string changed = text;
  changed.back() = changed.back() == 'a' ? 'b' : 'a';
  const Row rows[] = {
      {"exact", text, {.caseMode = 1}, true},
      {"case ignored", upper, {.caseMode = 0}, true},
      {"width folded", text, {.caseMode = 1, .foldWidthKana = true}, true},
      {"exact, upper case", upper, {.caseMode = 1}, false},
      {"last unit changed", changed, {.caseMode = 0}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SearchRequest req;
    req.kind = PlaceKind::Folder;
    req.path = u"d";
    req.searchText = FromUtf8(r.text);
    req.options = r.options;
    req.threads = 4;
    req.pieceBytes = 256 << 10;
    std::vector<std::string> entries;
    SearchSink sink;
    sink.hits = [&](const Text& path, HitBatch& hits) {
      hits.ForEachHit([&](std::uint64_t l, std::uint64_t column, TextView) {
        entries.push_back(ToUtf8(path) + " " + std::to_string(l) + ":" + std::to_string(column));
      });
    };
    AbortFlag abort{0};
    EXPECT_EQ(SearchRun(std::move(req), abort, fs).Run(sink), RunEnd::Finished);
    std::vector<std::string> want;
    if (r.hit) want.push_back("d\\big.txt " + std::to_string(line) + ":3");
    EXPECT_EQ(entries, want);
  }
}

}  // namespace
}  // namespace pd::search::engine::test
