// Width and kana found as one: hand-written hits, each checked for the matcher and for
// the plain reference alike, with the hit's length in the file's units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/engine/hit_list_sink.h"
#include "search/engine/japanese_encodings.h"
#include "search/engine/reference_ssf.h"

namespace pd::search::engine::test {
namespace {

using Hits = std::vector<std::string>;  // "[length] entry", as Described gives them

// One search in one file. CheckRows passes the file's bytes on as they stand and decodes only the
// text, so a row can hold any spelling the source can write as UTF-8.
struct Row {
  const char* name;
  const char* file;  // UTF-8
  const char* text;
  // 0 ignores case, 1 takes it exactly.
  int mode;
  bool fold;
  // In the order of the file, overlapping hits included; an empty list says that nothing may be
  // found. Lines and columns count from 1.
  Hits want;
};

// Small buffers, so that reads, the raw buffer and the window end inside the rows' lines.
MatcherLimits SmallLimits(std::size_t block, std::size_t raw) {
  // Limits not set here keep their defaults. The line text limit is one of them, so a row expects
  // the same entries from small and default buffers.
  MatcherLimits lim;
  lim.blockBytes = block;
  lim.sampleBytes = 64 * 1024;  // the whole fixture decides its encoding
  lim.windowUnits = 16;
  lim.rawBytes = raw;
  return lim;
}

// The row's hits from the reference, and from the matcher with the default buffers and
// with small ones.
void CheckRow(const std::string& bytes, TextView text, int mode, bool fold, const Hits& want) {
  // Decoded with the same sample size as SmallLimits gives the matcher, so that both judge the
  // encoding from the same bytes.
  const Text decoded = ReferenceDecode(bytes, 64 * 1024);
  // Reference and matcher are each held against the hand-written hits, not against each other: a
  // mistake that both share still fails.
  EXPECT_EQ(Described(ReferenceSsfHits(u"f", decoded, text, mode, fold, kMaxLineText)), want)
      << "the reference";
  const MatchOptions options{.caseMode = mode, .foldWidthKana = fold};
  EXPECT_EQ(Described(MatchHits(bytes, text, options)), want) << "the matcher";
  // A kana takes three bytes in UTF-8, so blocks of 1 cut inside every one of them. A raw buffer
  // of 5 bytes ends within a pair such as ｶﾞ (six bytes), while one of 1 << 20 holds any row
  // whole.
  for (std::size_t block : {1, 3}) {
    for (std::size_t raw : {std::size_t{5}, std::size_t{1} << 20}) {
      SCOPED_TRACE("block " + std::to_string(block) + ", raw " + std::to_string(raw));
      EXPECT_EQ(Described(MatchHits(bytes, text, options, SmallLimits(block, raw), 2)), want)
          << "the matcher";
    }
  }
}

void CheckRows(const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    // The checks below don't stop at a failure, so one run reports all the rows that differ, and
    // this trace tells them apart.
    SCOPED_TRACE(std::string(r.name) + ": " + r.text + " in " + r.file);
    CheckRow(r.file, FromUtf8(r.text), r.mode, r.fold, r.want);
  }
}

// U+FF01 to U+FF5E lie 0xFEE0 above ! to ~, and the rows pin both ends of that range. One step too
// far on either side would turn U+FF00 into 0x20, the space, and U+FF5F into 0x7F, DEL. The
// ideographic space, U+3000, lies outside the range and needs a rule of its own.
TEST(FoldMatcher, FullWidthAsciiAndTheIdeographicSpaceFindAscii) {
  CheckRows({
      {"full-width finds ASCII", "xABC ａｂｃ ＡＢＣ", "ＡＢＣ", 1, true,
       {"[3] f //(1):{2}xABC ａｂｃ ＡＢＣ", "[3] f //(1):{10}xABC ａｂｃ ＡＢＣ"}},
      {"ASCII finds full-width", "xABC ａｂｃ ＡＢＣ", "ABC", 1, true,
       {"[3] f //(1):{2}xABC ａｂｃ ＡＢＣ", "[3] f //(1):{10}xABC ａｂｃ ＡＢＣ"}},
      {"the first and last of the range", "！～!~", "!~", 1, true,
       {"[2] f //(1):{1}！～!~", "[2] f //(1):{3}！～!~"}},
      {"the first and last, full-width", "！～!~", "！～", 1, true,
       {"[2] f //(1):{1}！～!~", "[2] f //(1):{3}！～!~"}},
      {"U+FF00 is no space", "\uFF00 ", " ", 1, true, {"[1] f //(1):{2}\uFF00 "}},
      {"U+FF5F is no DEL", "\uFF5F\x7F", "\x7F", 1, true, {"[1] f //(1):{2}\uFF5F\x7F"}},
      {"the ideographic space finds the space", "a\u3000b c", "\u3000", 1, true,
       {"[1] f //(1):{2}a\u3000b c", "[1] f //(1):{4}a\u3000b c"}},
      {"the space finds the ideographic space", "a\u3000b c", " ", 1, true,
       {"[1] f //(1):{2}a\u3000b c", "[1] f //(1):{4}a\u3000b c"}},
  });
}

// The half-width letters stand in another order than the full-width ones: ｦ comes first, yet ヲ
// stands near the end, so no single offset maps them. The last two rows guard the hiragana shift
// of 0x60: applied to ゛ and ゜ (U+309B, U+309C) it would give ・ and ー (U+30FB, U+30FC).
TEST(FoldMatcher, HalfWidthKatakanaAndSignsFindFullWidth) {
  CheckRows({
      {"half-width finds full-width", "ｱア", "ｱ", 1, true,
       {"[1] f //(1):{1}ｱア", "[1] f //(1):{2}ｱア"}},
      {"full-width finds half-width", "ｱア", "ア", 1, true,
       {"[1] f //(1):{1}ｱア", "[1] f //(1):{2}ｱア"}},
      {"the first letter of the range", "ｦヲﾝン", "ヲ", 1, true,
       {"[1] f //(1):{1}ｦヲﾝン", "[1] f //(1):{2}ｦヲﾝン"}},
      {"the last letter of the range", "ｦヲﾝン", "ﾝ", 1, true,
       {"[1] f //(1):{3}ｦヲﾝン", "[1] f //(1):{4}ｦヲﾝン"}},
      {"small stays small", "ｧァアｱ", "ｧ", 1, true,
       {"[1] f //(1):{1}ｧァアｱ", "[1] f //(1):{2}ｧァアｱ"}},
      {"large stays large", "ｧァアｱ", "ア", 1, true,
       {"[1] f //(1):{3}ｧァアｱ", "[1] f //(1):{4}ｧァアｱ"}},
      {"half-width signs find full-width", "x。「」、・ー", "｡｢｣､･ｰ", 1, true,
       {"[6] f //(1):{2}x。「」、・ー"}},
      {"full-width signs find half-width", "x｡｢｣､･ｰ", "。「」、・ー", 1, true,
       {"[6] f //(1):{2}x｡｢｣､･ｰ"}},
      {"a voiced mark alone", "ﾞﾟ゛゜", "゛", 1, true,
       {"[1] f //(1):{1}ﾞﾟ゛゜", "[1] f //(1):{3}ﾞﾟ゛゜"}},
      {"a semi-voiced mark alone", "ﾞﾟ゛゜", "ﾟ", 1, true,
       {"[1] f //(1):{2}ﾞﾟ゛゜", "[1] f //(1):{4}ﾞﾟ゛゜"}},
      {"the marks are no ・ and ー", "・ー゛゜", "゛゜", 1, true, {"[2] f //(1):{3}・ー゛゜"}},
      {"・ and ー are no marks", "・ー゛゜", "・ー", 1, true, {"[2] f //(1):{1}・ー゛゜"}},
  });
}

// A pair folds to one letter, but column and length still count the units in the file. In ｶﾞがｶﾞ,
// which folds to three times ガ, a search for がが hits at the first letter (column 1, length 2 + 1)
// and at the second (column 3, length 1 + 2). A mark joins only where a voiced or semi-voiced
// letter exists; after ｱ it stays a sign that can be found alone.
TEST(FoldMatcher, AHalfWidthLetterAndItsMarkAreTheVoicedLetter) {
  CheckRows({
      {"ｶﾞ is ガ", "ｶﾞガが", "ガ", 1, true,
       {"[2] f //(1):{1}ｶﾞガが", "[1] f //(1):{3}ｶﾞガが", "[1] f //(1):{4}ｶﾞガが"}},
      {"a search for ｶﾞ finds ガ and が, not カ or か", "カかｶガが", "ｶﾞ", 1, true,
       {"[1] f //(1):{4}カかｶガが", "[1] f //(1):{5}カかｶガが"}},
      {"ﾊﾟ is パ, not バ", "ﾊﾟパぱﾊﾞ", "パ", 1, true,
       {"[2] f //(1):{1}ﾊﾟパぱﾊﾞ", "[1] f //(1):{3}ﾊﾟパぱﾊﾞ", "[1] f //(1):{4}ﾊﾟパぱﾊﾞ"}},
      {"ｳﾞ is ヴ", "ｳﾞヴゔ", "ヴ", 1, true,
       {"[2] f //(1):{1}ｳﾞヴゔ", "[1] f //(1):{3}ｳﾞヴゔ", "[1] f //(1):{4}ｳﾞヴゔ"}},
      {"ﾜﾞ is ヷ", "ﾜﾞヷｦﾞヺ", "ヷ", 1, true,
       {"[2] f //(1):{1}ﾜﾞヷｦﾞヺ", "[1] f //(1):{3}ﾜﾞヷｦﾞヺ"}},
      {"ｦﾞ is ヺ", "ﾜﾞヷｦﾞヺ", "ヺ", 1, true,
       {"[2] f //(1):{4}ﾜﾞヷｦﾞヺ", "[1] f //(1):{6}ﾜﾞヷｦﾞヺ"}},
      {"no voiced ア: the mark stays a mark", "ｱﾞア゛ｶﾟカ゜", "ア゛", 1, true,
       {"[2] f //(1):{1}ｱﾞア゛ｶﾟカ゜", "[2] f //(1):{3}ｱﾞア゛ｶﾟカ゜"}},
      {"no semi-voiced カ", "ｱﾞア゛ｶﾟカ゜", "ｶﾟ", 1, true,
       {"[2] f //(1):{5}ｱﾞア゛ｶﾟカ゜", "[2] f //(1):{7}ｱﾞア゛ｶﾟカ゜"}},
      {"no hit begins at a joined mark", "ｶﾞｱﾞ", "ﾞ", 1, true, {"[1] f //(1):{4}ｶﾞｱﾞ"}},
      {"no hit ends between a letter and its mark", "ｶﾞｶ", "カ", 1, true, {"[1] f //(1):{3}ｶﾞｶ"}},
      {"a text that folds shorter than itself", "がぎ ｶﾞｷﾞ", "ｶﾞｷﾞ", 1, true,
       {"[2] f //(1):{1}がぎ ｶﾞｷﾞ", "[4] f //(1):{4}がぎ ｶﾞｷﾞ"}},
      {"overlapping hits of pairs", "ｶﾞがｶﾞ", "がが", 1, true,
       {"[3] f //(1):{1}ｶﾞがｶﾞ", "[3] f //(1):{3}ｶﾞがｶﾞ"}},
      {"overlapping hits of letters", "ｱあアア", "アア", 1, true,
       {"[2] f //(1):{1}ｱあアア", "[2] f //(1):{2}ｱあアア", "[2] f //(1):{3}ｱあアア"}},
      {"a pair never joins across a line end", "ｶ\r\nﾞ\rｶ\nﾞｶﾞ", "ガ", 1, true,
       {"[2] f //(4):{2}ﾞｶﾞ"}},
      {"the letter before a line end is the letter", "ｶ\r\nﾞ\rｶ\nﾞｶﾞ", "カ", 1, true,
       {"[1] f //(1):{1}ｶ", "[1] f //(3):{1}ｶ"}},
      {"the mark after a line end is a mark", "ｶ\r\nﾞ\rｶ\nﾞｶﾞ", "゛", 1, true,
       {"[1] f //(2):{1}ﾞ", "[1] f //(4):{1}ﾞｶﾞ"}},
  });
}

// Hiragana lie 0x60 below their katakana from ぁ to ゖ, and again for ゝ and ゞ. The characters just
// past those ranges must not be shifted: U+3097 would become ヷ (U+30F7) and ゟ (U+309F) would
// become ヿ (U+30FF).
TEST(FoldMatcher, HiraganaFindKatakana) {
  CheckRows({
      {"the first", "ぁァ", "ァ", 1, true, {"[1] f //(1):{1}ぁァ", "[1] f //(1):{2}ぁァ"}},
      {"the first, from hiragana", "ぁァ", "ぁ", 1, true, {"[1] f //(1):{1}ぁァ", "[1] f //(1):{2}ぁァ"}},
      {"the last", "ゖヶ", "ゖ", 1, true, {"[1] f //(1):{1}ゖヶ", "[1] f //(1):{2}ゖヶ"}},
      {"the iteration mark", "ゝヽゞヾ", "ヽ", 1, true,
       {"[1] f //(1):{1}ゝヽゞヾ", "[1] f //(1):{2}ゝヽゞヾ"}},
      {"the voiced iteration mark", "ゝヽゞヾ", "ゞ", 1, true,
       {"[1] f //(1):{3}ゝヽゞヾ", "[1] f //(1):{4}ゝヽゞヾ"}},
      {"ゟ is no ヿ", "ゟヿ", "ヿ", 1, true, {"[1] f //(1):{2}ゟヿ"}},
      {"U+3097 is no ヷ", "\u3097ヷ", "ヷ", 1, true, {"[1] f //(1):{2}\u3097ヷ"}},
      {"unvoiced and voiced stay apart", "かがカガｶ", "か", 1, true,
       {"[1] f //(1):{1}かがカガｶ", "[1] f //(1):{3}かがカガｶ", "[1] f //(1):{5}かがカガｶ"}},
      {"voiced and unvoiced stay apart", "かがカガｶ", "が", 1, true,
       {"[1] f //(1):{2}かがカガｶ", "[1] f //(1):{4}かがカガｶ"}},
      {"small and large stay apart", "っつッツｯﾂ", "っ", 1, true,
       {"[1] f //(1):{1}っつッツｯﾂ", "[1] f //(1):{3}っつッツｯﾂ", "[1] f //(1):{5}っつッツｯﾂ"}},
      {"large and small stay apart", "っつッツｯﾂ", "ツ", 1, true,
       {"[1] f //(1):{2}っつッツｯﾂ", "[1] f //(1):{4}っつッツｯﾂ", "[1] f //(1):{6}っつッツｯﾂ"}},
  });
}

// The case choice comes on top of the fold, and without the fold each spelling finds only
// itself.
TEST(FoldMatcher, CaseAndFoldTogetherAndApart) {
  // One spelling to a line, so a hit's line number tells which spelling was found. The last row
  // shows that ignoring case covers full-width letters even without the fold.
  const char* letters = "ＡＢＣ\nａｂｃ\nABC\nabc";
  CheckRows({
      {"case ignored, folded", letters, "abc", 0, true,
       {"[3] f //(1):{1}ＡＢＣ", "[3] f //(2):{1}ａｂｃ", "[3] f //(3):{1}ABC", "[3] f //(4):{1}abc"}},
      {"case exact, folded", letters, "abc", 1, true, {"[3] f //(2):{1}ａｂｃ", "[3] f //(4):{1}abc"}},
      {"case ignored, not folded", letters, "abc", 0, false, {"[3] f //(3):{1}ABC", "[3] f //(4):{1}abc"}},
      {"case exact, not folded", letters, "abc", 1, false, {"[3] f //(4):{1}abc"}},
      {"full-width text, case ignored, folded", letters, "Ａｂｃ", 0, true,
       {"[3] f //(1):{1}ＡＢＣ", "[3] f //(2):{1}ａｂｃ", "[3] f //(3):{1}ABC", "[3] f //(4):{1}abc"}},
      {"case ignored, not folded, full-width stays full-width", letters, "Ａｂｃ", 0, false,
       {"[3] f //(1):{1}ＡＢＣ", "[3] f //(2):{1}ａｂｃ"}},
  });
}

TEST(FoldMatcher, TheUsersExamples) {
  // The first line has 10 units and the second 8, since ﾌﾞ and ｶﾞ take two units each where ブ and
  // ガ take one. The same search therefore gives hits of different lengths.
  const char* company = "ｶﾌﾞｼｷｶﾞｲｼｬ\nカブシキガイシャ";
  // No voiced letters here, so each spelling is 4 units long.
  const char* search = "けんさく\nケンサク\nｹﾝｻｸ";
  CheckRows({
      {"full-width letters, sign and digits", "「ＡＢＣ\uFF0D１２３」", "ABC-123", 1, true,
       {"[7] f //(1):{2}「ＡＢＣ\uFF0D１２３」"}},
      {"not folded", "「ＡＢＣ\uFF0D１２３」", "ABC-123", 1, false, {}},
      {"not folded, its own spelling", "「ＡＢＣ\uFF0D１２３」", "ＡＢＣ\uFF0D１２３", 1, false,
       {"[7] f //(1):{2}「ＡＢＣ\uFF0D１２３」"}},
      {"full-width finds half-width", company, "カブシキガイシャ", 1, true,
       {"[10] f //(1):{1}ｶﾌﾞｼｷｶﾞｲｼｬ", "[8] f //(2):{1}カブシキガイシャ"}},
      {"half-width finds full-width", company, "ｶﾌﾞｼｷｶﾞｲｼｬ", 1, true,
       {"[10] f //(1):{1}ｶﾌﾞｼｷｶﾞｲｼｬ", "[8] f //(2):{1}カブシキガイシャ"}},
      {"full-width alone", company, "カブシキガイシャ", 1, false, {"[8] f //(2):{1}カブシキガイシャ"}},
      {"half-width alone", company, "ｶﾌﾞｼｷｶﾞｲｼｬ", 1, false, {"[10] f //(1):{1}ｶﾌﾞｼｷｶﾞｲｼｬ"}},
      {"hiragana finds all three", search, "けんさく", 1, true,
       {"[4] f //(1):{1}けんさく", "[4] f //(2):{1}ケンサク", "[4] f //(3):{1}ｹﾝｻｸ"}},
      {"katakana finds all three", search, "ケンサク", 1, true,
       {"[4] f //(1):{1}けんさく", "[4] f //(2):{1}ケンサク", "[4] f //(3):{1}ｹﾝｻｸ"}},
      {"half-width finds all three", search, "ｹﾝｻｸ", 1, true,
       {"[4] f //(1):{1}けんさく", "[4] f //(2):{1}ケンサク", "[4] f //(3):{1}ｹﾝｻｸ"}},
      {"hiragana alone", search, "けんさく", 1, false, {"[4] f //(1):{1}けんさく"}},
      {"katakana alone", search, "ケンサク", 1, false, {"[4] f //(2):{1}ケンサク"}},
      {"half-width alone", search, "ｹﾝｻｸ", 1, false, {"[4] f //(3):{1}ｹﾝｻｸ"}},
  });
}

// The same lines in every encoding the matcher reads.
TEST(FoldMatcher, EveryEncodingFindsTheSame) {
  // Only characters that Shift-JIS holds, because the EUC-JP and ISO-2022-JP bytes are made from
  // the Shift-JIS ones.
  const Text lines = u"ｶﾌﾞｼｷｶﾞｲｼｬ ＡＢＣ\r\nかぶしきがいしゃ abc\r\n";
  struct Search {
    const char16_t* text;
    int mode;
    // One list serves every encoding: columns and lengths count units of the decoded text, not
    // bytes. ｶ is one unit whether it takes one byte in Shift-JIS, two in EUC-JP or three in
    // UTF-8.
    Hits want;
  };
  const Search searches[] = {
      {u"カブシキガイシャ", 1,
       {"[10] f //(1):{1}ｶﾌﾞｼｷｶﾞｲｼｬ ＡＢＣ", "[8] f //(2):{1}かぶしきがいしゃ abc"}},
      {u"ｶﾞ", 1, {"[2] f //(1):{6}ｶﾌﾞｼｷｶﾞｲｼｬ ＡＢＣ", "[1] f //(2):{5}かぶしきがいしゃ abc"}},
      {u"ｼｬ ａ", 0, {"[4] f //(1):{9}ｶﾌﾞｼｷｶﾞｲｼｬ ＡＢＣ", "[4] f //(2):{7}かぶしきがいしゃ abc"}},
      {u"abc", 0, {"[3] f //(1):{12}ｶﾌﾞｼｷｶﾞｲｼｬ ＡＢＣ", "[3] f //(2):{10}かぶしきがいしゃ abc"}},
      {u"abc", 1, {"[3] f //(2):{10}かぶしきがいしゃ abc"}},
  };
  for (Encoded e : AllEncodings()) {
    SCOPED_TRACE(EncodedName(e));
    const std::string bytes = EncodedBytes(lines, e);
    // A wrongly guessed encoding would make every hit below meaningless, so the test ends here.
    // The UTF-16 byte-order mark must be gone from the decoded text too.
    ASSERT_EQ(ReferenceDecode(bytes, 64 * 1024), lines) << "the fixture reads otherwise";
    for (const Search& s : searches) {
      SCOPED_TRACE(ToUtf8(s.text) + ", mode " + std::to_string(s.mode));
      CheckRow(bytes, s.text, s.mode, true, s.want);
    }
  }
}

// ｶ and ﾞ in different reads, raw buffers and windows: wherever the buffers end, the
// pair is one letter, in every encoding.
TEST(FoldMatcher, APairSplitByTheBuffersStaysAPair) {
  struct Fixture {
    std::string name, bytes;
    // The hits for ガ. A search for カ must find nothing in any fixture, or a pair was taken apart.
    Hits voiced;
  };
  std::vector<Fixture> fixtures;
  for (Encoded e : AllEncodings()) {
    // The small counts move the pair across the first blocks and raw buffers, the large ones
    // across the window of 16 units: after 15 x, ｶ is unit 16 and ﾞ is unit 17.
    for (std::size_t before : {0, 1, 2, 3, 13, 14, 15, 16}) {
      const Text line = Text(before, u'x') + u"ｶﾞ";
      // Cut to 8 units like lineTextUnits below. After 13 x the entry shows only eight x, though
      // its column is 14.
      const std::string shown = "}" + ToUtf8(line.substr(0, 8));
      const std::string column = std::to_string(before + 1);
      // The second copy puts the pair at another offset and has no line end after it, so a letter
      // waiting for its mark also meets the end of the file.
      fixtures.push_back({std::string(EncodedName(e)) + ", " + std::to_string(before) + " x before",
                          EncodedBytes(line + u"\r\n" + line, e),
                          {"[2] f //(1):{" + column + shown, "[2] f //(2):{" + column + shown}});
    }
  }
  // The reference takes none of the buffer sizes, so once per fixture is enough.
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    const Text decoded = ReferenceDecode(f.bytes, 64 * 1024);
    EXPECT_EQ(Described(ReferenceSsfHits(u"f", decoded, u"ガ", 1, true, 8)), f.voiced);
    EXPECT_EQ(Described(ReferenceSsfHits(u"f", decoded, u"カ", 0, true, 8)), Hits{});
  }
  // Up to 6 bytes, the size of the whole pair in UTF-8.
  for (std::size_t block = 1; block <= 6; ++block) {
    for (std::size_t raw : {std::size_t{4}, std::size_t{7}, std::size_t{9}, std::size_t{1} << 20}) {
      MatcherLimits lim = SmallLimits(block, raw);
      lim.lineTextUnits = 8;
      // Both matchers go through all fixtures in turn, so anything kept from one file or encoding
      // would show in the next.
      LineMatcher voiced(u"ガ", {.caseMode = 1, .foldWidthKana = true}, lim);
      LineMatcher plain(u"カ", {.caseMode = 0, .foldWidthKana = true}, lim);
      for (const Fixture& f : fixtures) {
        for (std::size_t step : {1, 2, 5}) {
          SCOPED_TRACE(f.name + ", block " + std::to_string(block) + ", raw " + std::to_string(raw) +
                       ", read step " + std::to_string(step));
          EXPECT_EQ(Described(ScanHits(voiced, f.bytes, step)), f.voiced);
          EXPECT_EQ(Described(ScanHits(plain, f.bytes, step)), Hits{});
        }
      }
    }
  }
}

}  // namespace
}  // namespace pd::search::engine::test
