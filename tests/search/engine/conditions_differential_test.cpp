// Whole words and regular expressions on random input against the plain reference, which
// decodes every line and matches it whole: the byte search's literals may only spare
// work, never lose a hit. One file with random buffers, and a run that cuts files into
// pieces.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/engine/hit_list_sink.h"
#include "search/engine/japanese_encodings.h"
#include "search/engine/memory_file_system.h"
#include "search/engine/random_limits.h"
#include "search/engine/reference_ssf.h"
#include "search/engine/search_run.h"

namespace pd::search::engine::test {
namespace {

// Words of every kind side by side, signs and line ends.
const std::vector<Text>& WordPieces() {
  static const std::vector<Text> pieces = {
      u"lock", u"mutex_lock", u"unlock", u"Lock", u"_", u"(", u" ", u"\t", u"\r\n", u"\n", u"\r",
      u"検索", u"ファイル", u"スレッド", u"を", u"ｶﾀ", u"ﾃﾞｰﾀ", u"ー", u"ABC", u"abc", u"１２",
      u"ＡＢ", u"x", u"7", u"、"};
  return pieces;
}

std::string RandomWordBytes(std::mt19937& rng, Encoded e, std::size_t pieces) {
  Text text;
  for (std::size_t i = 0; i < pieces; ++i) {
    const Text& p = WordPieces()[rng() % WordPieces().size()];
    if (Holds(e, p)) text += p;
  }
  return EncodedBytes(text, e);
}

const char16_t* const kWords[] = {u"lock", u"mutex_lock", u"検索", u"ファイル", u"ｶﾀ", u"abc",
                                  u"x", u"1", u"ﾃﾞｰﾀ", u"データ", u"ab"};
const char16_t* const kPatterns[] = {
    u"lock", u"mutex_(lock|unlock)", u"[a-z_]+_lock", u"(ファイル|スレッド)\\S*",
    u"\\b[A-Z]{2,}\\b", u"ab?c", u"検索|を", u"^lock", u"lock$", u"x+", u"(?:ｶﾀ|データ)",
    u"[0-9１２]+", u"\\(", u"k", u"L.ck"};

TEST(ConditionsDifferential, AgreesWithTheReferenceOnRandomInput) {
  std::mt19937 rng(20270103);
  for (int round = 0; round < 1200; ++round) {
    const bool regex = round % 2;
    MatcherLimits lim = RandomSmallLimits(rng, round, 40);
    // A line longer than the window is matched by parts: the reference takes lines whole.
    if (regex) lim.windowUnits = 1 << 16;
    MatchOptions options;
    options.caseMode = static_cast<int>(rng() % 2);
    options.foldWidthKana = rng() % 3 == 0;
    options.wholeWord = !regex || rng() % 3 == 0;
    options.regex = regex;
    const Text text = regex ? kPatterns[rng() % std::size(kPatterns)] : kWords[rng() % std::size(kWords)];
    LineMatcher matcher(text, options, lim);
    for (int k = 0; k < 3; ++k) {
      const Encoded e = AllEncodings()[rng() % AllEncodings().size()];
      const std::string bytes = RandomWordBytes(rng, e, rng() % 60);
      const Text decoded = ReferenceDecode(bytes, lim.sampleBytes);
      const HitList want =
          regex ? ReferenceRegexHits(u"f", decoded, text, options, lim.lineTextUnits)
                : ReferenceSsfHits(u"f", decoded, text, options.caseMode, options.foldWidthKana,
                                   lim.lineTextUnits, true);
      const std::size_t step = 1 + rng() % 9;
      const HitList got = ScanHits(matcher, bytes, step);
      if (got == want) continue;
      ADD_FAILURE() << "round " << round << " " << EncodedName(e) << " text " << ToUtf8(text)
                    << " mode " << options.caseMode << " fold " << options.foldWidthKana
                    << " word " << options.wholeWord << " regex " << regex << " file "
                    << ToUtf8(decoded) << " block " << lim.blockBytes << " window "
                    << lim.windowUnits << " raw " << lim.rawBytes << " step " << step;
      EXPECT_EQ(FirstDifference(got, want), "");
      return;
    }
  }
}

TEST(ConditionsDifferential, SplitFilesAgreeWithTheReference) {
  std::mt19937 rng(11);
  struct Search {
    const char16_t* text;
    bool word, regex;
  };
  const Search searches[] = {{u"lock", true, false}, {u"検索", true, false},
                             {u"mutex_(lock|unlock)", false, true}, {u"(ファイル|スレッド)\\S*", true, true},
                             {u"[0-9]+", false, true}};
  for (Encoded e : {Encoded::Utf8, Encoded::ShiftJis, Encoded::EucJp, Encoded::Utf16Le}) {
    MemoryFileSystem fs;
    const std::string bytes = RandomWordBytes(rng, e, 20000);
    fs.AddFile(u"T\\f", bytes);
    const Text decoded = ReferenceDecode(bytes, 64 * 1024);
    for (const Search& s : searches) {
      MatchOptions options;
      options.caseMode = static_cast<int>(rng() % 2);
      options.wholeWord = s.word;
      options.regex = s.regex;
      const HitList want =
          s.regex ? ReferenceRegexHits(u"T\\f", decoded, s.text, options, kMaxLineText)
                  : ReferenceSsfHits(u"T\\f", decoded, s.text, options.caseMode, false, kMaxLineText, true);
      ASSERT_FALSE(want.entries.empty());
      SearchRequest req{PlaceKind::Tree, u"T", s.text, options, 3};
      req.pieceBytes = 512 + rng() % 4000;
      SCOPED_TRACE(std::string(EncodedName(e)) + ", " + ToUtf8(s.text) + ", pieces of " +
                   std::to_string(req.pieceBytes));
      RunEnd end;
      const HitList got = RunHits(req, fs, end);
      EXPECT_EQ(end, RunEnd::Finished);
      EXPECT_EQ(FirstDifference(got, want), "");
    }
  }
}

// Lines on which a regular expression reaches its limits are counted once each, whether
// the file is searched whole or in pieces, and told at the run's end; the other lines'
// hits are all there.
TEST(ConditionsDifferential, TheRunTellsTheLinesARegularExpressionCouldNotFinish) {
  std::string bytes;
  for (int k = 0; k < 3000; ++k) {
    bytes += "line " + std::to_string(k) + " aaa\n";
    if (k % 1000 == 500) bytes += std::string(40, 'a') + "!\n";  // backtracks without end
  }
  MemoryFileSystem fs;
  fs.AddFile(u"T\\f", bytes);
  for (std::uint64_t piece : {std::uint64_t{0}, std::uint64_t{4096}}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    SearchRequest req{PlaceKind::File, u"T\\f", u"(a+)+$", {.regex = true}, 3};
    if (piece) req.pieceBytes = piece;
    std::uint64_t told = 0;
    std::size_t hits = 0;
    SearchSink sink;
    sink.hits = [&](const Text&, HitBatch& batch) { hits += batch.HitCount(); };
    sink.limitedLines = [&](std::uint64_t lines) { told = lines; };
    AbortFlag abort{0};
    EXPECT_EQ(SearchRun(req, abort, fs).Run(sink), RunEnd::Finished);
    EXPECT_EQ(told, 3u);
    EXPECT_EQ(hits, 3000u);
  }
}

}  // namespace
}  // namespace pd::search::engine::test
