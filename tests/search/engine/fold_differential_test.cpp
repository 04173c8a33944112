// Width and kana found as one, on random input against the plain reference: the matcher
// over one file with random buffers, and a run that splits large files into pieces.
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

// Characters that fold onto one another, that nearly do (voiced and unvoiced, small and
// large), and line ends: hits and near misses in every spelling.
const std::vector<Text>& FoldPieces() {
  static const std::vector<Text> pieces = {
      u"a", u"A", u"ａ", u"Ａ", u"1", u"１", u" ", u"\u3000", u"\r", u"\n", u"\r\n",
      u"ｶ", u"ﾞ", u"ﾟ", u"ｶﾞ", u"ﾊﾟ", u"ｳﾞ", u"ﾜﾞ", u"ｦﾞ", u"ｱﾞ", u"ﾊ", u"ｳ", u"ｯ", u"ﾂ",
      u"ｰ", u"｡", u"･", u"か", u"が", u"カ", u"ガ", u"っ", u"つ", u"ツ", u"ぱ", u"パ", u"ヴ",
      u"ゝ", u"ヽ", u"ゞ", u"ヾ", u"゛", u"゜", u"ー", u"・", u"。",
      // Only Unicode holds these.
      u"ヷ", u"ヺ", u"ゔ", u"ゖ", u"ヶ", u"\u017F" /*ſ, S in upper case*/};
  return pieces;
}

std::string Hex(std::string_view bytes) {
  std::string hex;
  for (unsigned char b : bytes) hex += "0123456789ABCDEF"[b >> 4], hex += "0123456789ABCDEF"[b & 15];
  return hex;
}

// Shift-JIS files also get stray bytes, which read as ・ there.
std::string RandomFoldBytes(std::mt19937& rng, Encoded e, std::size_t pieces) {
  Text text;
  std::string bytes;
  for (std::size_t i = 0; i < pieces; ++i) {
    const Text& p = FoldPieces()[rng() % FoldPieces().size()];
    if (!Holds(e, p)) continue;
    text += p;
    bool utf16 = e == Encoded::Utf16Le || e == Encoded::Utf16Be;
    if (!utf16) bytes += EncodedBytes(p, e);
    if (e == Encoded::ShiftJis && rng() % 40 == 0) bytes += '\xFF';
  }
  return e == Encoded::Utf16Le || e == Encoded::Utf16Be ? EncodedBytes(text, e) : bytes;
}

// Each round makes one matcher (random buffers, case mode and text) and scans a few
// random files with it, in random encodings.
TEST(FoldDifferential, AgreesWithTheReferenceOnRandomInput) {
  std::mt19937 rng(20270114);
  const char16_t* fixed[] = {u"ガ", u"ｶﾞ", u"が", u"ｶ", u"ﾞ", u"゛", u"aA", u"ＡＡ", u"ア", u"ｰ", u"・", u"s"};
  for (int round = 0; round < 1000; ++round) {
    MatcherLimits lim = RandomSmallLimits(rng, round, 40);
    lim.probeUnits = 1 + round % 5;  // long lines by the text's first units, now and then
    std::vector<std::pair<Encoded, std::string>> files;
    for (int k = 0; k < 4; ++k) {
      const Encoded e = AllEncodings()[rng() % AllEncodings().size()];
      files.emplace_back(e, RandomFoldBytes(rng, e, rng() % 40));
    }
    // The text is often taken from the first file.
    Text text = fixed[rng() % std::size(fixed)];
    const Text first = ReferenceDecode(files[0].second, lim.sampleBytes);
    if (!first.empty() && rng() % 4) text = first.substr(rng() % first.size(), 1 + rng() % 4);
    const MatchOptions options{.caseMode = static_cast<int>(rng() % 2), .foldWidthKana = round % 8 != 0};
    LineMatcher matcher(text, options, lim);
    for (const auto& [e, bytes] : files) {
      const std::size_t step = 1 + rng() % 9;
      const HitList want = ReferenceSsfHits(u"f", ReferenceDecode(bytes, lim.sampleBytes), text,
                                            options.caseMode, options.foldWidthKana, lim.lineTextUnits);
      const HitList got = ScanHits(matcher, bytes, step);
      if (got == want) continue;
      std::string units;
      for (char16_t u : text) units += " " + Hex(std::string{static_cast<char>(u >> 8), static_cast<char>(u)});
      ADD_FAILURE() << "round " << round << " " << EncodedName(e) << " mode " << options.caseMode
                    << " fold " << options.foldWidthKana << " text" << units << " bytes " << Hex(bytes)
                    << " block " << lim.blockBytes << " sample " << lim.sampleBytes << " window "
                    << lim.windowUnits << " line text " << lim.lineTextUnits << " raw " << lim.rawBytes
                    << " lead line ends " << lim.rawCheckLeadLineEnds << " step " << step;
      EXPECT_EQ(Described(got), Described(want));
      return;
    }
  }
}

// A run over a tree of one large file cut into pieces: each piece's hits, with their
// lengths, are those the reference finds in the whole file.
TEST(FoldDifferential, SplitFilesFoldAsWholeFiles) {
  std::mt19937 rng(7);
  const char16_t* texts[] = {u"ガ", u"ｶ", u"ﾞ", u"ア゛", u"aa", u"ＡＡ", u"・"};
  for (Encoded e : {Encoded::Utf8, Encoded::ShiftJis, Encoded::EucJp}) {
    MemoryFileSystem fs;
    const std::string bytes = RandomFoldBytes(rng, e, 20000);
    fs.AddFile(u"T\\f", bytes);
    const Text decoded = ReferenceDecode(bytes, 64 * 1024);
    for (const char16_t* text : texts) {
      for (int mode : {0, 1}) {
        const HitList want = ReferenceSsfHits(u"T\\f", decoded, text, mode, true, kMaxLineText);
        ASSERT_FALSE(want.entries.empty());
        SearchRequest req{PlaceKind::Tree, u"T", text, {.caseMode = mode, .foldWidthKana = true}, 3};
        req.pieceBytes = 512 + rng() % 4000;
        SCOPED_TRACE(std::string(EncodedName(e)) + ", " + ToUtf8(text) + ", mode " + std::to_string(mode) +
                     ", pieces of " + std::to_string(req.pieceBytes));
        RunEnd end;
        const HitList got = RunHits(req, fs, end);
        EXPECT_EQ(end, RunEnd::Finished);
        EXPECT_EQ(FirstDifference(got, want), "");
      }
    }
  }
}

}  // namespace
}  // namespace pd::search::engine::test
