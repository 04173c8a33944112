// The encoding judge: each reading on both sides of its rule, and files met in the field
// whose hits a hasty verdict lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/utf8.h"
#include "search/engine/decode_file.h"
#include "search/engine/encoding_judge.h"
#include "search/engine/file_decoder.h"
#include "search/engine/matcher_helpers.h"
#include "search/engine/multibyte_judge.h"
#include "search/engine/reference_ssf.h"
#include "search/engine/utf16_judge.h"

namespace pd::search::engine::test {
namespace {

const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

std::string Repeat(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

std::string Utf16(std::u16string_view t, bool le) {
  std::string b;
  for (char16_t u : t) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    b += le ? std::string{lo, hi} : std::string{hi, lo};
  }
  return b;
}

// A NUL-separated list of names, as find -print0 writes it.
std::string NameList(int names) {
  std::string s;
  for (int i = 1; i <= names; ++i) s += "./src/m" + std::to_string(i) + ".c" + std::string(1, '\0');
  return s;
}

const std::string kSjisTestLine = "\x8C\x9F\x8D\xF5\x83\x65\x83\x58\x83\x67\n";  // 検索テスト
const std::string kEucTestLine = "\xB8\xA1\xBA\xF7\xA5\xC6\xA5\xB9\xA5\xC8\n";
const std::string kUtf8TestLine = "\xE6\xA4\x9C\xE7\xB4\xA2\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\n";
// EUC-JP kanji whose bytes all lie in A1-DF: 開始 確認 終了 成果 名前 失敗.
const std::string kEucKanjiLine =
    "1 \xB3\xAB\xBB\xCF 2 \xB3\xCE\xC7\xA7 3 \xBD\xAA\xCE\xBB 4 \xC0\xAE\xB2\xCC\n";

TEST(EncodingJudge, WeighsTheReadingsOfTheSampleAtTheFirstNonAsciiByte) {
  struct Case {
    const char* name;
    std::string sample;
    Encoding want;
  };
  const Case cases[] = {
      {"UTF-8 Japanese", kUtf8TestLine, Encoding::Utf8},
      {"UTF-8 Latin: café", "\xC3\xA9 au lait", Encoding::Utf8},
      {"UTF-8 Cyrillic whose bytes lie in A1-DF: дом", "\xD0\xB4\xD0\xBE\xD0\xBC", Encoding::Utf8},
      {"UTF-8 Greek with Latin: α=1 β=2", "\xCE\xB1=1 \xCE\xB2=2", Encoding::Utf8},
      {"UTF-8 log with one character cut", Repeat(kUtf8TestLine, 20) + "\xE6\xA4\n" + kUtf8TestLine,
       Encoding::Utf8},
      {"Latin-1 with one pair that reads as UTF-8", "\xE9t\xE9 \xE0 \xC3\xA9", Encoding::CodePage},
      {"Shift-JIS half-width read as Thaana: ﾞｿ", "\xDE\xBF", Encoding::CodePage},
      {"Shift-JIS half-width read as Greek and Thaana: ﾏｽﾞｲ", "\xCF\xBD\xDE\xB2", Encoding::CodePage},
      {"two scripts at once, all in A1-DF: αд", "\xCE\xB1\xD0\xB4", Encoding::CodePage},
      {"EUC-JP kana", kEucTestLine, Encoding::EucJp},
      {"EUC-JP log with one character cut", Repeat(kEucTestLine, 40) + "\xB8\n" + kEucTestLine,
       Encoding::EucJp},
      {"EUC-JP broken in more than one character in 32",
       Repeat(kEucTestLine, 2) + "\xB8\n\xBA\n" + kEucTestLine, Encoding::CodePage},
      {"EUC-JP kanji in A1-DF, four runs", kEucKanjiLine, Encoding::EucJp},
      {"EUC-JP kanji in A1-DF, three runs: as Shift-JIS, as before",
       "1 \xB3\xAB\xBB\xCF 2 \xB3\xCE\xC7\xA7 3 \xBD\xAA\xCE\xBB\n", Encoding::CodePage},
      {"Shift-JIS", kSjisTestLine, Encoding::CodePage},
      {"Shift-JIS half-width words in even runs, with their marks: ﾃﾞｰﾀ ﾌﾞｰﾂ ﾎﾞｰﾙ ｹﾞｰﾑ",
       "\xC3\xDE\xB0\xC0 \xCC\xDE\xB0\xC2 \xCE\xDE\xB0\xD9 \xB9\xDE\xB0\xD1", Encoding::CodePage},
      {"Shift-JIS half-width with an odd run", "\xB1\xB2\xB3\xB4,\xB6\xC0\xB6", Encoding::CodePage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JudgeSample(Bytes(c.sample), c.sample.size(), true), c.want);
  }
  // Without the EUC-JP reading, only UTF-8 and the code page remain.
  EXPECT_EQ(JudgeSample(Bytes(kEucKanjiLine), kEucKanjiLine.size(), false), Encoding::CodePage);
}

TEST(EncodingJudge, HalfWidthTextComesAsWordsWithTheirMarks) {
  struct Case {
    const char* name;
    std::string bytes;
    bool plausible;
  };
  const Case cases[] = {
      {"a word with its voicing mark: ﾃﾞｰﾀ", "\xC3\xDE\xB0\xC0", true},
      {"a long vowel after a letter: ﾒｰﾙ", "\xD2\xB0\xD9", true},
      {"one misplaced mark is no verdict: ﾞｿ", "\xDE\xBF", true},
      {"two misplaced marks: ﾞｿ ｱﾞ", "\xDE\xBF \xB1\xDE", false},
      {"three runs of pairs", "\xB3\xAB \xBB\xCF \xB3\xCE", true},
      {"four runs of pairs, no mark", "\xB3\xAB \xBB\xCF \xB3\xCE \xC7\xA7", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HalfWidthReadingPlausible(Bytes(c.bytes), c.bytes.size()), c.plausible);
  }
}

TEST(EncodingJudge, Utf16WithoutAMarkNeedsRegularNulsAndLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    Encoding want;
  };
  std::u16string withBel = u"NAME\r\n" + std::u16string(200, u'x') + u"\a\r\n";
  const Case cases[] = {
      {"Japanese, NULs in its line ends", Utf16(u"検索\r\n行\r\n", true), Encoding::Utf16Le},
      {"big-endian", Utf16(u"ab検索\r\n行", false), Encoding::Utf16Be},
      {"a BEL in a manual page's source", Utf16(withBel, true), Encoding::Utf16Le},
      {"a ^Z at its end", Utf16(u"line one\r\n" + std::u16string(80, u'y') + u"\x1A", true),
       Encoding::Utf16Le},
      {"a line of Latin letters without a line end", Utf16(u"hello world", true), Encoding::Utf16Le},
      {"controls in more than one unit in 64", Utf16(u"a\x01" u"b\x02" u"c\r\n", true),
       Encoding::Undecided},
      {"a NUL-separated list of names", NameList(50), Encoding::Undecided},
      {"names whose NULs alternate halves", NameList(9), Encoding::Undecided},
      {"Japanese without a line end, few NULs", Utf16(u"検索 テスト 行", true), Encoding::Undecided},
      {"one-byte text after a header of NULs",
       std::string(8, '\0') + Repeat("a line of one-byte text\n", 20), Encoding::Undecided},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf16Reading(Bytes(c.bytes), c.bytes.size()), c.want);
  }
}

TEST(EncodingJudge, Iso2022JpOnlyWhereAnEscapeSwitchesToAJapaneseSet) {
  struct Case {
    const char* name;
    std::string sample;  // from the first escape on
    bool iso;
  };
  const Case cases[] = {
      {"tput sgr0 before UTF-8", "\x1B(B\x1B[m\n" + kUtf8TestLine, false},
      {"tput sgr0 in plain ASCII", "\x1B(B\x1B[mdone\n", false},
      {"JIS Roman alone", "\x1B(Jabc\n", false},
      {"JIS X 0208", "\x1B$B8!:w\x1B(B\n", true},
      {"the old JIS X 0208", "\x1B$@8!\x1B(B", true},
      {"JIS X 0212", "\x1B$(D0!\x1B(B", true},
      {"half-width katakana", "\x1B(I6E\x1B(B", true},
      {"a return to ASCII, then JIS X 0208", "\x1B(Bx\n\x1B$B8!\x1B(B", true},
      {"JIS X 0208, then a byte of 0x80 or above", "\x1B$B8!\x1B(B\n" + kUtf8TestLine, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SampleIsIso2022Jp(Bytes(c.sample), c.sample.size()), c.iso);
  }
}

// Files met in the field: every hit found by the matcher, whole or read in small steps,
// and the decoder's reading the reference's.
TEST(EncodingJudge, FilesOfTheFieldKeepEveryHit) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* text;  // UTF-8
    std::size_t hits;
    Encoding encoding;
  };
  const std::string colour = "x\x1B(B\x1B[m\n";
  const std::string lineDrawing = "\x1B(0lqqk\x1B(B\x1B[m\n";
  const std::string longColourLog = Repeat("\x1B[32mok\x1B(B\x1B[m step\n", 4000);
  const Case cases[] = {
      {"a UTF-8 log with colour", colour + Repeat(kUtf8TestLine, 100), "検索テスト", 100,
       Encoding::Utf8},
      {"a Shift-JIS log with colour", colour + Repeat(kSjisTestLine, 100), "検索テスト", 100,
       Encoding::CodePage},
      {"ncurses line drawing before UTF-8", lineDrawing + Repeat(kUtf8TestLine, 100), "検索テスト",
       100, Encoding::Utf8},
      {"Japanese past the sample of a colour log", longColourLog + Repeat(kUtf8TestLine, 10),
       "検索テスト", 10, Encoding::Utf8},
      {"a NUL-separated list of names", NameList(50), "m1", 11, Encoding::Undecided},
      {"an EUC-JP log with one character cut",
       Repeat(kEucTestLine, 100) + "\xB8\n" + Repeat(kEucTestLine, 100), "検索テスト", 200,
       Encoding::EucJp},
      {"EUC-JP kanji whose bytes lie in A1-DF", Repeat(kEucKanjiLine, 20), "確認", 20,
       Encoding::EucJp},
      {"Shift-JIS half-width that is valid UTF-8", "\xCF\xBD\xDE\xB2\n", "ﾏｽﾞｲ", 1,
       Encoding::CodePage},
      {"UTF-16 with a BEL",
       Utf16(u"NAME\r\n" + std::u16string(100, u'x') + u"\r\n検索テスト\a\r\n検索テスト\r\n", true),
       "検索テスト", 2, Encoding::Utf16Le},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Text text = FromUtf8(c.text);
    for (std::size_t step : {std::size_t{7}, std::size_t{4093}, ~std::size_t{0}}) {
      SCOPED_TRACE("read step " + std::to_string(step));
      MatcherLimits small;
      small.blockBytes = 4096;
      small.rawBytes = 8192;
      for (const MatcherLimits& limits : {MatcherLimits{}, small}) {
        const std::vector<Text> hits = MatchBytes(c.bytes, text, 1, limits, step);
        EXPECT_EQ(hits.size(), c.hits);
      }
    }
    Encoding e;
    const Text decoded = DecodeFile(c.bytes, 4093, FileDecoder::kSampleBytes, &e);
    EXPECT_EQ(e, c.encoding);
    EXPECT_EQ(ToUtf8(decoded), ToUtf8(ReferenceDecode(c.bytes, FileDecoder::kSampleBytes)));
  }
}

}  // namespace
}  // namespace pd::search::engine::test
