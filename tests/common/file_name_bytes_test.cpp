#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/file_name_bytes.h"

namespace pd {
namespace {

TEST(FileNameBytes, BytesToText) {
  struct Case {
    const char* name;
    std::string bytes;
    Text text;
  };
  const Case cases[] = {
      {"empty", "", u""},
      {"ASCII", "a.txt", u"a.txt"},
      {"valid two-byte", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
      {"valid three-byte", "\xE6\x97\xA5", u"\u65E5"},
      {"valid four-byte", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"stray bytes", "bad\xFF\xFE.txt", u"bad\xDCFF\xDCFE.txt"},
      {"Latin-1", "\xE9t\xE9.txt", u"\xDCE9t\xDCE9.txt"},
      {"lone continuation", "\x80", u"\xDC80"},
      {"overlong slash", "\xC0\xAF", u"\xDCC0\xDCAF"},
      {"encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
      {"encoded escape", "\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
      {"cut at the end", "a\xE6\x97", u"a\xDCE6\xDC97"},
      {"cut before ASCII", "\xE6\x97z", u"\xDCE6\xDC97z"},
      {"cut before a valid one", "\xE6\xC3\xA9", u"\xDCE6\u00E9"},
      {"four-byte then a stray", "\xF0\x9F\x98\x80\xFF", u"\U0001F600\xDCFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FromFileNameBytes(c.bytes), c.text);
    EXPECT_EQ(ToFileNameBytes(c.text), c.bytes);
  }
}

TEST(FileNameBytes, TextToBytesWritesOtherLoneSurrogatesAsToUtf8Does) {
  struct Case {
    const char* name;
    Text text;
    std::string bytes;
  };
  const Case cases[] = {
      {"below the escapes", u"\xDC7F", "\xEF\xBF\xBD"},
      {"lone high surrogate", u"a\xD800", "a\xEF\xBF\xBD"},
      {"high surrogate before an escape is a pair", u"\xD800\xDC80", "\xF0\x90\x82\x80"},
      {"escape after a pair", u"\U0001F600\xDC80", "\xF0\x9F\x98\x80\x80"},
      {"first and last escape", u"\xDC80\xDCFF", "\x80\xFF"},
      {"replacement character", u"\uFFFD", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToFileNameBytes(c.text), c.bytes);
  }
}

TEST(FileNameBytes, EveryOneAndTwoByteStringComesBack) {
  int failures = 0;
  for (int a = 0; a < 256; ++a) {
    std::string one(1, static_cast<char>(a));
    if (ToFileNameBytes(FromFileNameBytes(one)) != one) ++failures;
    for (int b = 0; b < 256; ++b) {
      std::string two{static_cast<char>(a), static_cast<char>(b)};
      if (ToFileNameBytes(FromFileNameBytes(two)) != two) ++failures;
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(FileNameBytes, RandomBytesComeBack) {
  std::mt19937 rng(12345);
  // Bytes drawn mostly from the UTF-8 lead and continuation ranges, so valid and broken
  // sequences both come up often.
  const unsigned char alphabet[] = {'a', '/', 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2,
                                    0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  std::uniform_int_distribution<int> pick(0, sizeof alphabet - 1), any(0, 255), len(0, 24);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    for (int i = len(rng); i > 0; --i)
      bytes.push_back(static_cast<char>(round % 2 ? alphabet[pick(rng)] : any(rng)));
    Text text = FromFileNameBytes(bytes);
    ASSERT_EQ(ToFileNameBytes(text), bytes) << "round " << round;
    ASSERT_LE(text.size(), bytes.size()) << "round " << round;
  }
}

TEST(FileNameBytes, ValidUtf8DecodesAsFromUtf8) {
  std::mt19937 rng(777);
  std::uniform_int_distribution<int> len(0, 12);
  std::uniform_int_distribution<std::uint32_t> cp(1, 0x10FFFF);
  for (int round = 0; round < 5000; ++round) {
    std::u32string points;
    for (int i = len(rng); i > 0; --i) {
      char32_t c = cp(rng);
      if (c >= 0xD800 && c <= 0xDFFF) c = u'x';
      points.push_back(c);
    }
    Text text;
    for (char32_t c : points) {
      if (c >= 0x10000) {
        text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      } else {
        text.push_back(static_cast<char16_t>(c));
      }
    }
    std::string utf8 = ToUtf8(text);
    ASSERT_EQ(FromFileNameBytes(utf8), FromUtf8(utf8)) << "round " << round;
    ASSERT_EQ(FromFileNameBytes(utf8), text) << "round " << round;
    ASSERT_EQ(ToFileNameBytes(text), utf8) << "round " << round;
  }
}

}  // namespace
}  // namespace pd
