#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "common/codepage.h"
#include "search/engine/matcher_helpers.h"
#include "search/engine/reference_ssf.h"
#include "search/results/result_entry.h"
#include "search/engine/text_scan.h"

namespace pd::search::engine::test {
namespace {

std::string Sjis(const char* utf8) { return codepage::Encode(FromUtf8(utf8)); }

TEST(LineMatcher, HitsByLineAndColumnForEachCaseModeAndLineEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* text;
    int mode;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"overlapping hits", "aaaa", "aa", 1, {"f //(1):{1}aaaa", "f //(1):{2}aaaa", "f //(1):{3}aaaa"}},
      {"mode 0 ignores case", "ABC\r\naBc\r\nabc", "abc", 0,
       {"f //(1):{1}ABC", "f //(2):{1}aBc", "f //(3):{1}abc"}},
      {"mode 1 is exact", "ABC\r\naBc\r\nabc", "abc", 1, {"f //(3):{1}abc"}},
      {"double-byte characters count one", Sjis("日本abc"), "abc", 1, {"f //(1):{3}日本abc"}},
      {"empty file", "", "a", 1, {}},
      {"text longer than the line", "ab\r\nabc", "abc", 1, {"f //(2):{1}abc"}},
      {"text with CR never matches", "a\rb", "a\rb", 1, {}},
      {"text with LF never matches", "a\nb", "a\nb", 1, {}},
      {"other case mode gives nothing", "abc", "abc", 2, {}},
      {"lone LF ends a line", "x\nab\nab", "ab", 1, {"f //(2):{1}ab", "f //(3):{1}ab"}},
      {"lone CR ends a line", "x\rab\rab", "ab", 1, {"f //(2):{1}ab", "f //(3):{1}ab"}},
      {"mixed line ends", "a\r\n\r\na\n\ra\r\r\na", "a", 1,
       {"f //(1):{1}a", "f //(3):{1}a", "f //(5):{1}a", "f //(7):{1}a"}},
      {"several hits in one line", "xabyab", "ab", 1, {"f //(1):{2}xabyab", "f //(1):{5}xabyab"}},
      {"NUL is an ordinary character", std::string("a\0b ab", 6), "b", 1,
       {std::string("f //(1):{3}a\0b ab", 17), std::string("f //(1):{6}a\0b ab", 17)}},
      {"hit at the end of a last line without end", "zzab", "ab", 1, {"f //(1):{3}zzab"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Text text = FromUtf8(c.text);
    EXPECT_EQ(Utf8All(MatchBytes(c.bytes, text, c.mode)), c.want);
    EXPECT_EQ(Utf8All(ReferenceSsf(u"f", ReferenceDecode(c.bytes, 65536), text, c.mode, kMaxLineText)),
              c.want);
  }
}

TEST(LineMatcher, EdgesAtBufferBoundaries) {
  // Small buffers put every edge into play; each row is compared with the reference.
  MatcherLimits tiny;
  tiny.blockBytes = 4;
  tiny.sampleBytes = 4;
  tiny.windowUnits = 24;
  tiny.lineTextUnits = 24;
  struct Case {
    const char* name;
    std::string bytes;
    const char* text;
  };
  std::string longLine(100, 'x');
  longLine.replace(30, 3, "abc");
  longLine.replace(70, 3, "abc");
  // Decoded (UTF-16): a line that fills the window, its CR the window's last unit.
  std::string fullLine;
  for (char c : std::string(21, 'y') + "ab\r\nab") fullLine += {c, '\0'};
  const Case cases[] = {
      {"a line as long as the window, its CR last", fullLine, "ab"},
      {"double-byte character across a block", "abc" + Sjis("日本語の文字") + "\r\n" + Sjis("語の"), "語の"},
      {"needle across a block", "0123abcdef\r\nabcdef", "cdef"},
      {"CR LF split by a block", "abc\r\nabc\r\nabc\r\nabc", "c"},
      {"NUL just past the first block", std::string("abcd\0abcd", 9), "abcd"},
      {"line longer than the window", longLine + "\r\nabc", "abc"},
      {"CR at the window edge of a long line", std::string(23, 'y') + "\rab" + std::string(40, 'y'), "ab"},
      {"UTF-8 BOM", "\xEF\xBB\xBF" + std::string("caf\xC3\xA9 caf\xC3\xA9"), "é"},
      {"UTF-16 LE BOM", std::string("\xFF\xFE" "a\0b\0\r\0\n\0a\0b\0", 14), "ab"},
      {"UTF-16 BE BOM", std::string("\xFE\xFF\0a\0b\0\r\0a\0b", 12), "ab"},
      {"UTF-8 without BOM", "abc\xE3\x81\x82\xE3\x81\x84\nx\xE3\x81\x84", "い"},
      {"Shift-JIS after ASCII", "abcdefgh\r\n" + Sjis("ソース\r\nあい"), "い"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Text text = FromUtf8(c.text);
    auto want = ReferenceSsf(u"f", ReferenceDecode(c.bytes, tiny.sampleBytes), text, 1,
                             tiny.lineTextUnits);
    EXPECT_FALSE(want.empty());
    for (std::size_t step : {1, 3, 7, 1000}) {
      SCOPED_TRACE("read step " + std::to_string(step));
      EXPECT_EQ(Utf8All(MatchBytes(c.bytes, text, 1, tiny, step)), Utf8All(want));
    }
  }
}

// The raw scan's edges, each compared with the reference, with the raw buffer small
// and large and several block sizes.
TEST(LineMatcher, RawBytesGiveWhatTheDecodedTextGives) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* text;
    int mode;
  };
  std::string longLine(300, 'x');
  longLine.replace(150, 3, "abc");
  std::string asciiThenSjis = std::string(200, 'a') + "\r\n" + Sjis("ソース") + "abc\\";
  const Case cases[] = {
      {"trail byte equal to the needle", Sjis("ソ表\\"), "\\", 1},
      {"trail byte equal to a folded needle", Sjis("ソ表") + "\\ \\", "\\", 0},
      {"lead byte before CR LF", "ab\x82\r\nab\x82\nab\x82\rab", "ab", 1},
      {"lead byte at the end of the file", "ab\r\nab\x82", "ab", 1},
      {"U+017F and U+0131 fold to S and I", "\xC5\xBF\xC4\xB1 sis SIS \xC5\xBFI\xC5\xBF", "sis", 0},
      {"U+017F folds, in the first line only", "\xC5\xBF\r\nS\r\nx", "s", 0},
      {"dotless i before the needle", "\xC4\xB1\xC4\xB1" "ab\nab", "IIAB", 0},
      {"Japanese needle in Shift-JIS", Sjis("あいう\r\nいう\r\nう"), "いう", 1},
      {"Japanese needle in UTF-8", "\xE3\x81\x82\xE3\x81\x84\n\xE3\x81\x84", "い", 1},
      {"non-ASCII needle in an ASCII file", "abc\nabc", "é", 1},
      {"long ASCII lines before the sample", asciiThenSjis, "abc", 1},
      {"a long line among short ones", "abc\n" + longLine + "\nabc\r\nabc", "abc", 1},
      {"a line without end", "x\r\nabcabc", "bc", 0},
      {"CR at the end", "abc\r", "c", 1},
      {"CR LF at every place", "a\r\na\r\r\na\n\ra\r", "a", 1},
      {"UTF-8 BOM", "\xEF\xBB\xBF" "abc\nab", "ab", 1},
      {"UTF-16 LE BOM", std::string("\xFF\xFE" "a\0b\0\n\0a\0b\0", 12), "ab", 1},
      {"malformed UTF-8 before LF", "ab\xE3\x81\n\xE3\x81\x82 ab\xE3", "ab", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Text text = FromUtf8(c.text);
    for (std::size_t raw : {std::size_t{8}, std::size_t{40}, std::size_t{1} << 20}) {
      for (std::size_t block : {std::size_t{3}, std::size_t{64 * 1024}}) {
        SCOPED_TRACE("raw " + std::to_string(raw) + " block " + std::to_string(block));
        MatcherLimits lim;
        lim.rawBytes = raw;
        lim.blockBytes = block;
        lim.sampleBytes = block == 3 ? 5 : 64 * 1024;
        lim.windowUnits = block == 3 ? 24 : 1 << 20;
        lim.lineTextUnits = block == 3 ? 10 : kMaxLineText;
        lim.rawCheckLeadLineEnds = block == 3;
        auto want = ReferenceSsf(u"f", ReferenceDecode(c.bytes, lim.sampleBytes), text, c.mode,
                                 lim.lineTextUnits);
        for (std::size_t step : {1, 5, 1000}) {
          SCOPED_TRACE("read step " + std::to_string(step));
          EXPECT_EQ(Utf8All(MatchBytes(c.bytes, text, c.mode, lim, step)), Utf8All(want));
        }
      }
    }
  }
}

// Ignoring case, U+017F (ſ) stands for S and U+0131 (ı) for I, in every encoding that can
// hold them, though no ASCII candidate is in the file; a file of ASCII bytes without a
// candidate has no hit.
TEST(LineMatcher, CharactersFoldingOntoTheTextAreFoundWithoutAnAsciiCandidate) {
  if (SystemUpperTable().upper[0x17F] != u'S' || SystemUpperTable().upper[0x131] != u'I')
    GTEST_SKIP() << "U+017F and U+0131 do not fold to S and I here";
  auto utf16 = [](TextView t, bool le) {
    std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t u : t) {
      char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
      out += le ? std::string{lo, hi} : std::string{hi, lo};
    }
    return out;
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* text;
    std::vector<std::string> want;
  };
  std::vector<Case> cases = {
      {"U+017F in UTF-8", "x\nPM_RE\xC5\xBFUME", "pm_resume", {"f //(2):{1}PM_RE\xC5\xBFUME"}},
      {"U+0131 in UTF-8", "p\xC4\xB1""d\r\npid", "PID", {"f //(1):{1}p\xC4\xB1""d", "f //(2):{1}pid"}},
      {"U+017F in UTF-16 LE", utf16(u"PM_RE\u017FUME", true), "pm_resume", {"f //(1):{1}PM_RE\xC5\xBFUME"}},
      {"U+017F in UTF-16 BE", utf16(u"a pm_re\u017Fume", false), "PM_RESUME", {"f //(1):{3}a pm_re\xC5\xBFume"}},
      {"ASCII without a candidate", "PM_RESUMX\nPM_\nRESUME\n", "pm_resume", {}},
      {"ASCII with a candidate", "PM_RESUMX\nxpm_Resume", "pm_resume", {"f //(2):{2}xpm_Resume"}},
  };
  if (codepage::CanRepresent(u"\u017F"))
    cases.push_back({"U+017F in the code page", codepage::Encode(u"ab PM_RE\u017FUME"), "pm_resume",
                     {"f //(1):{4}ab PM_RE\xC5\xBFUME"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8All(MatchBytes(c.bytes, FromUtf8(c.text), 0)), c.want);
  }
}

// A source that fails after some bytes: what was found before is what a whole read
// finds first, and nothing comes after.
TEST(LineMatcher, AReadErrorEndsTheScanWithAPrefixOfTheHits) {
  class FailingSource : public ByteSource {
   public:
    FailingSource(std::string bytes, std::size_t failAt) : bytes_(std::move(bytes)), failAt_(failAt) {}
    long long Read(void* buffer, std::size_t n) override {
      if (pos_ >= failAt_) return -1;
      std::size_t k = std::min({n, failAt_ - pos_, std::size_t{7}});
      std::memcpy(buffer, bytes_.data() + pos_, k);
      pos_ += k;
      return static_cast<long long>(k);
    }

   private:
    std::string bytes_;
    std::size_t failAt_, pos_ = 0;
  };
  std::string bytes;
  for (int i = 0; i < 50; ++i) bytes += "line ab " + std::to_string(i) + "\r\n";
  for (std::size_t raw : {std::size_t{16}, std::size_t{1} << 20}) {
    MatcherLimits lim;
    lim.rawBytes = raw;
    lim.blockBytes = 32;
    auto all = MatchBytes(bytes, u"ab", 1, lim);
    ASSERT_EQ(all.size(), 50u);
    for (std::size_t failAt : {std::size_t{0}, std::size_t{100}, bytes.size() - 1}) {
      SCOPED_TRACE("raw " + std::to_string(raw) + " fail at " + std::to_string(failAt));
      LineMatcher m(u"ab", {1}, lim);
      FailingSource src(bytes, failAt);
      CollectingSink sink;
      m.Scan(src, nullptr, sink);
      ASSERT_LT(sink.entries.size(), all.size());
      EXPECT_TRUE(std::equal(sink.entries.begin(), sink.entries.end(), all.begin()));
    }
  }
}

TEST(LineMatcher, LongLinesKeepExactNumbersAndABoundedText) {
  MatcherLimits small;
  small.windowUnits = 64;
  small.lineTextUnits = 16;
  small.blockBytes = 8;
  std::string line(1000, 'x');
  line.replace(500, 2, "ab");
  auto entries = MatchBytes("q\r\n" + line + "\r\nab", u"ab", 1, small);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(ToUtf8(entries[0]), "f //(2):{501}" + std::string(16, 'x'));
  EXPECT_EQ(ToUtf8(entries[1]), "f //(3):{1}ab");
}

// Binary files are left out only when asked, whichever way the file is read: by its
// bytes (an ASCII text), decoded (a kana with case ignored, which the bytes can't be
// searched for), or decoded because the byte buffer is smaller than the first sample.
TEST(LineMatcher, LeavesBinaryFilesOutWhenAsked) {
  struct Case {
    const char* name;
    std::string bytes;
    bool binary;
  };
  const Case cases[] = {
      {"NUL, then the hit", std::string("\x7F" "ELF\0\0\0\1 hit \x82\xA0\n", 15), true},
      {"UTF-16 without a mark", std::string("h\0i\0t\0 \0\x42\x30\n\0", 12), false},
      {"text", "a hit \x82\xA0\n", false},
  };
  MatcherLimits small;
  small.rawBytes = 16;
  small.sampleBytes = 64;
  for (const auto& c : cases) {
    for (const char16_t* text : {u"hit", u"\u3042"}) {
      for (const MatcherLimits& limits : {MatcherLimits{}, small}) {
        SCOPED_TRACE(std::string(c.name) + ", " + ToUtf8(text) +
                     (limits.rawBytes == 16 ? ", small buffer" : ""));
        const int mode = text[0] == u'h' ? 1 : 0;
        const Text decoded = ReferenceDecode(c.bytes, limits.sampleBytes);
        const auto all = ReferenceSsf(u"f", decoded, text, mode, kMaxLineText);
        ASSERT_EQ(all.size(), 1u);
        for (bool skip : {false, true}) {
          LineMatcher m(text, MatchOptions{mode, skip}, limits);
          MemoryByteSource src(c.bytes);
          CollectingSink sink;
          m.Scan(src, nullptr, sink);
          EXPECT_EQ(sink.entries, skip && c.binary ? std::vector<Text>{} : all) << "skip " << skip;
        }
      }
    }
  }
}

TEST(LineMatcher, TheSinkEndsTheScan) {
  LineMatcher m(u"a", {1});
  MemoryByteSource src("aaaa");
  CollectingSink sink(2);
  m.Scan(src, nullptr, sink);
  EXPECT_EQ(sink.entries.size(), 2u);
}

TEST(LineMatcher, ARaisedAbortFlagReadsNothing) {
  LineMatcher m(u"a", {1});
  MemoryByteSource src("aaaa");
  CollectingSink sink;
  AbortFlag abort{kAbort};
  m.Scan(src, &abort, sink);
  EXPECT_TRUE(sink.entries.empty());
}

// Random inputs over a small alphabet that makes hits, line ends and multi-byte
// characters likely, against the reference, with random buffer sizes.
TEST(LineMatcher, AgreesWithTheReferenceOnRandomInput) {
  std::mt19937 rng(20261220);
  const std::vector<std::string> pieces = {
      "a", "b", "A", "B", "\r", "\n", "\r\n", std::string(1, '\0'), "\x82\xA0" /*あ*/,
      "\x83\x5C" /*ソ*/, "\xB1" /*ｱ*/, "\xE3\x81\x82" /*あ UTF-8*/, "\xC3\xA9", "\xFF", "\x81", " ",
      // Traps of the raw scan: trail bytes that are ASCII, a lead before CR or LF, and
      // the letters that fold to ASCII (U+017F, U+0131).
      "\\", "\x82\r\n", "\x82\n", "\x81" "a", "\xC5\xBF", "\xC4\xB1", "s", "i",
      // EUC-JP (a kanji, half-width and three-byte forms), JIS escapes and JIS bytes.
      "\xB8\xA1", "\x8E\xB6", "\x8F\xB0\xA1", "\x1B$B", "\x1B(B", "\x1B(I", "8!"};
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    if (round % 7 == 0) bytes = "\xEF\xBB\xBF";
    int len = static_cast<int>(rng() % 60);
    for (int i = 0; i < len; ++i) bytes += pieces[rng() % pieces.size()];
    MatcherLimits lim;
    lim.blockBytes = 1 + rng() % 20;
    lim.sampleBytes = 1 + rng() % 16;
    lim.windowUnits = 16 + rng() % 40;
    lim.lineTextUnits = 1 + rng() % lim.windowUnits;
    lim.rawBytes = round % 3 ? 1 + rng() % 80 : std::size_t{1} << 20;
    lim.rawCheckLeadLineEnds = round % 2;
    Text decoded = ReferenceDecode(bytes, lim.sampleBytes);
    Text text;
    if (!decoded.empty() && rng() % 4) {
      std::size_t at = rng() % decoded.size();
      text = decoded.substr(at, 1 + rng() % 3);
    } else {
      const char16_t* fixed[] = {u"a", u"ab", u"\\", u"s", u"SI", u"a\\"};
      text = fixed[rng() % 6];
    }
    int mode = static_cast<int>(rng() % 2);
    auto want = ReferenceSsf(u"f", decoded, text, mode, lim.lineTextUnits);
    auto got = MatchBytes(bytes, text, mode, lim, 1 + rng() % 9);
    if (got != want) {
      std::string hex;
      for (unsigned char b : bytes) hex += "0123456789ABCDEF"[b >> 4], hex += "0123456789ABCDEF"[b & 15];
      ADD_FAILURE() << "round " << round << " mode " << mode << " text " << ToUtf8(text) << " bytes "
                    << hex << " block " << lim.blockBytes << " sample " << lim.sampleBytes
                    << " window " << lim.windowUnits << " raw " << lim.rawBytes;
      EXPECT_EQ(Utf8All(got), Utf8All(want));
      break;
    }
  }
}

}  // namespace
}  // namespace pd::search::engine::test

namespace pd::search::engine::test {
namespace {

// The vector count of line ends against a plain loop, on buffers long enough for the
// vector path and with CR, LF and CR LF at every offset.
TEST(TextScan, CountLineEndsAgreesWithAPlainLoop) {
  std::mt19937 rng(5);
  const char16_t alphabet[] = {u'a', u'\r', u'\n', u'x', u'a', u'a'};
  for (int round = 0; round < 400; ++round) {
    Text t;
    std::size_t len = rng() % (round < 300 ? 200 : 70000);
    for (std::size_t i = 0; i < len; ++i) t.push_back(alphabet[rng() % 6]);
    std::size_t from = len ? rng() % len : 0;
    std::size_t to = from + (len - from ? rng() % (len - from + 1) : 0);
    std::uint64_t want = 0;
    for (std::size_t i = from; i < to; ++i)
      if (t[i] == u'\n' || (t[i] == u'\r' && !(i + 1 < to && t[i + 1] == u'\n'))) ++want;
    ASSERT_EQ(CountLineEnds(t.data() + from, t.data() + to), want) << "round " << round;
  }
}

}  // namespace
}  // namespace pd::search::engine::test
