/*
 * Holds the byte-level scanning helpers to answers worked out the slow way. The random tests build
 * short and long byte strings from small alphabets rich in special bytes, run a plain loop for the
 * expected result and compare it with the helper's. The code page tests take the system's decode
 * table as the authority, so what they check depends on the machine, and they skip themselves
 * where the code page does not fit. The SIMD level is shared state: one test forces each level in
 * turn and sets the earlier one again after its loop.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/codepage.h"
#include "common/codepage_table.h"
#include "common/simd_level.h"
#include "search/engine/case_table.h"
#include "search/engine/raw_scan.h"

namespace pd::search::engine::test {
namespace {

// The pointer is into the string's own buffer, so the string must outlive it and stay unchanged.
const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

TEST(RawScan, CountLineEndBytesAgreesWithAPlainLoop) {
  // The fixed seed repeats the same inputs on every run, so the round number in a failure message
  // is enough to find the case again.
  std::mt19937 rng(11);
  const char alphabet[] = {'a', '\r', '\n', 'x', 'a', '\x8D'};
  for (int round = 0; round < 400; ++round) {
    std::string t;
    std::size_t len = rng() % (round < 300 ? 200 : 70000);
    for (std::size_t i = 0; i < len; ++i) t.push_back(alphabet[rng() % 6]);
    std::size_t from = len ? rng() % len : 0;
    std::size_t to = from + (len - from ? rng() % (len - from + 1) : 0);
    std::uint64_t want = 0;
    // A CRLF pair counts once, at its LF. A CR that is last in the range counts even if an LF
    // follows outside it: for "a\r\n" the range of the first two bytes gives 1, and so does the
    // whole string.
    for (std::size_t i = from; i < to; ++i)
      if (t[i] == '\n' || (t[i] == '\r' && !(i + 1 < to && t[i + 1] == '\n'))) ++want;
    ASSERT_EQ(CountLineEndBytes(U(t) + from, U(t) + to), want) << "round " << round;
  }
}

// Every start position of the byte string against a plain comparison, folded or not,
// with hits at every offset of the vector steps.
TEST(RawScan, FilterFindsEveryPlaceAPlainLoopFinds) {
  std::mt19937 rng(12);
  // '{' and '[' differ only in bit 0x20, as a letter's two cases do, but must stay distinct when
  // folding. The needle draws from the first eight bytes only, so '\n' and 'z' occur just in the
  // hay.
  const char alphabet[] = {'a', 'A', 'b', 'B', '{', '[', '\x81', '\xC1', '\n', 'z'};
  for (int round = 0; round < 600; ++round) {
    std::string hay, needle;
    std::size_t len = rng() % (round < 400 ? 100 : 3000);
    for (std::size_t i = 0; i < len; ++i) hay.push_back(alphabet[rng() % 10]);
    std::size_t m = 1 + rng() % 4;
    for (std::size_t i = 0; i < m; ++i) needle.push_back(alphabet[rng() % 8]);
    bool fold = rng() % 2;
    auto same = [&](char a, char b) {
      auto x = static_cast<unsigned char>(a), y = static_cast<unsigned char>(b);
      // Testing the needle's byte is enough: if it is a letter and the two agree apart from bit
      // 0x20, the other is a letter too.
      bool letter = (y | 0x20) >= 'a' && (y | 0x20) <= 'z';
      return fold && letter ? (x | 0x20) == (y | 0x20) : x == y;
    };
    std::vector<std::size_t> want, got;
    for (std::size_t p = 0; p + m <= hay.size(); ++p) {
      std::size_t k = 0;
      while (k < m && same(hay[p + k], needle[k])) ++k;
      // Collect adds its third argument to each position, so a match at offset 0 is expected as 7.
      if (k == m) want.push_back(p + 7);
    }
    RawFilter(needle, fold).Collect(U(hay), hay.size(), 7, got);
    ASSERT_EQ(got, want) << "round " << round << " needle " << needle << " fold " << fold;
  }
}

// Dense candidates fill the vector kernels' batches many times over; each kernel keeps
// every one that holds the whole string, and only those.
TEST(RawScan, FilterKeepsTheCandidatesOfFullBatchesUnderEveryKernel) {
  struct Case {
    const char* name;
    std::string hay;
    std::string needle;
    bool fold;
  };
  std::string alternate;
  // Gives "abcabXabX" over and over: "ab" starts every three bytes, but "abcab" matches only at 0,
  // 9, 18 and so on, 500 times in all.
  for (int i = 0; i < 1500; ++i) alternate += i % 3 ? "abX" : "abc";
  const Case cases[] = {
      {"every position", std::string(3001, 'a'), "a", false},
      {"every position, either case", std::string(1000, 'a') + std::string(1001, 'A'), "aA", true},
      {"probe bytes everywhere, a whole match at every third", alternate, "abcab", false},
  };
  const SimdLevel before = ActiveSimdLevel();
  for (SimdLevel level : {SimdLevel::kScalar, SimdLevel::kSse2, SimdLevel::kAvx2}) {
    ForceSimdLevel(level);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(static_cast<int>(level)));
      std::vector<std::size_t> want, got;
      for (std::size_t p = 0; p + c.needle.size() <= c.hay.size(); ++p) {
        std::size_t k = 0;
        // Folding by bit 0x20 alone will do here, as the one folded case holds nothing but
        // letters.
        while (k < c.needle.size() &&
               (c.fold ? (c.hay[p + k] | 0x20) == (c.needle[k] | 0x20) : c.hay[p + k] == c.needle[k]))
          ++k;
        if (k == c.needle.size()) want.push_back(p + 3);
      }
      ASSERT_GT(want.size(), 300u);  // more than a batch holds
      RawFilter(c.needle, c.fold).Collect(U(c.hay), c.hay.size(), 3, got);
      EXPECT_EQ(got, want);
    }
  }
  ForceSimdLevel(before);
}

// When the offset equals the length no special byte is placed, and both finders must return the
// end pointer.
TEST(RawScan, LineEndsAndNonAsciiAreFoundAtEveryOffset) {
  for (std::size_t len = 0; len < 40; ++len) {
    for (std::size_t at = 0; at <= len; ++at) {
      SCOPED_TRACE("length " + std::to_string(len) + " at " + std::to_string(at));
      std::string a(len, 'x'), b(len, 'x');
      if (at < len) a[at] = '\r', b[at] = '\xE3';
      EXPECT_EQ(FindLineEndByte(U(a), U(a) + len) - U(a), static_cast<std::ptrdiff_t>(at));
      EXPECT_EQ(FindNonAscii(U(b), U(b) + len) - U(b), static_cast<std::ptrdiff_t>(at));
    }
  }
}

// Shift-JIS keeps its ASCII bytes: trail bytes that look like ASCII are taken into
// their character, and no lead byte takes a CR or LF with it.
TEST(RawScan, TheCodePageKeepsAscii) {
  // In Shift-JIS this pair is one katakana whose trail byte equals the ASCII backslash, so its
  // decoding tells whether that code page is active.
  if (codepage::Decode("\x83\x5C") != u"\u30BD")
    GTEST_SKIP() << "the system code page is not Shift-JIS here";
  EXPECT_TRUE(codepage::DecodeTable::System().KeepsAscii());
}

// Each form decodes to a text that holds the unit; each character that holds it starts
// with one of the forms.
TEST(RawScan, CodePageFormsCoverEveryCharacterOfTheUnit) {
  if (codepage::DecodeTable::System().IsUtf8()) GTEST_SKIP() << "the code page is UTF-8";
  const char16_t units[] = {u'\u3042', u'\u30BD', u'\uFF71', u'\u2225', u'\u017F', u'\u0131'};
  for (char16_t unit : units) {
    SCOPED_TRACE(static_cast<int>(unit));
    std::vector<std::string> forms;
    ASSERT_TRUE(CodePageForms(codepage::DecodeTable::System(), unit, 8, forms));
    auto decode = [](const std::string& s) {
      char16_t out[8];
      auto r = codepage::DecodeTable::System().Decode(U(s), s.size(), true, out);
      return Text(out, r.written);
    };
    for (const auto& f : forms) {
      // Only two-byte forms are decoded here; a one-byte form is left to the coverage check below.
      if (f.size() == 2) {
        EXPECT_NE(decode(f).find(unit), Text::npos);
      }
    }
    // A form covers the bytes it is a prefix of, so a one-byte form covers every pair with that
    // lead.
    auto covered = [&](const std::string& bytes) {
      for (const auto& f : forms)
        if (bytes.compare(0, f.size(), f) == 0) return true;
      return false;
    };
    for (int lead = 0x80; lead < 256; ++lead) {
      std::string one(1, static_cast<char>(lead));
      char16_t single[8];
      // A byte read on its own is a complete character; any other is tried with all 256 trail
      // bytes.
      if (codepage::DecodeTable::System().Decode(U(one), 1, false, single).read == 1) {
        // A single-byte character.
        if (decode(one).find(unit) != Text::npos) {
          EXPECT_TRUE(covered(one)) << lead;
        }
        continue;
      }
      for (int trail = 0; trail < 256; ++trail) {
        std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
        char16_t out[8];
        auto r = codepage::DecodeTable::System().Decode(U(pair), 2, false, out);
        if (Text(out, r.written).find(unit) == Text::npos) continue;
        EXPECT_TRUE(covered(pair)) << lead << " " << trail;
      }
    }
  }
}

}  // namespace
}  // namespace pd::search::engine::test

namespace pd::search::engine::test {
namespace {

// Every CR and LF byte before the first doubtful one gives a line end in the decoded
// text, whatever the code page's lead bytes do with them.
TEST(RawScan, LineEndsBeforeTheFirstDoubtfulOneAreLineEnds) {
  if (codepage::DecodeTable::System().IsUtf8()) GTEST_SKIP() << "the code page is UTF-8";
  std::mt19937 rng(13);
  const char alphabet[] = {'\x81', '\x82', '\xA0', '\xFA', 'a', '\n', '\r', '@'};
  for (int round = 0; round < 3000; ++round) {
    std::string t;
    std::size_t len = rng() % 40;
    for (std::size_t i = 0; i < len; ++i) t.push_back(alphabet[rng() % 8]);
    std::size_t d = FindDoubtfulLineEnd(codepage::DecodeTable::System(), U(t), 0, t.size());
    ASSERT_LE(d, t.size());
    // The two spare units keep the buffer from being empty when d is 0.
    std::vector<char16_t> out(2 * d + 2);
    // Only the bytes before d are decoded, so nothing from the doubtful line end onwards can
    // affect the counts.
    auto r = codepage::DecodeTable::System().Decode(U(t), d, true, out.data());
    std::size_t byteEnds = 0, unitEnds = 0;
    // CR and LF are counted one by one on both sides, so a CRLF adds 2 to each, unlike in
    // CountLineEndBytes.
    for (std::size_t i = 0; i < d; ++i) byteEnds += IsLineEndByte(U(t)[i]);
    for (std::size_t i = 0; i < r.written; ++i) unitEnds += out[i] == u'\r' || out[i] == u'\n';
    ASSERT_EQ(unitEnds, byteEnds) << "round " << round;
    // If no lead byte can take a line end with it, none is doubtful and the search must reach the
    // end of the text.
    if (codepage::DecodeTable::System().LeadsKeepLineEnds()) {
      ASSERT_EQ(d, t.size()) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace pd::search::engine::test
