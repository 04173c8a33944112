#include "textops/wrap.h"

#include <gtest/gtest.h>

#include "common/text.h"

namespace pd {
namespace {

Text Rep(TextView unit, std::size_t n) {
  Text t;
  for (std::size_t i = 0; i < n; ++i) t += unit;
  return t;
}

const Text kA = u"あ";             // two bytes in Shift-JIS
const Text kKana = u"ｱ";           // half-width katakana: one byte
const Text kEmoji = u"\U0001F600";  // a surrogate pair; not in the code page: two bytes
const Text kE = u"é";              // not in the code page: two bytes

TEST(Wrap, Table) {
  struct Case {
    const char* name;
    Text input;
    Text expected;
  };
  const Case cases[] = {
      {"short line", u"abcdefghij", u"abcdefghij\r\n"},
      {"one letter", u"a", u"a\r\n"},
      {"empty", u"", u"\r\n"},
      {"70 letters close the line, empty last line", Rep(u"a", 70), Rep(u"a", 70) + u"\r\n\r\n"},
      {"71 letters", Rep(u"a", 71), Rep(u"a", 70) + u"\r\na\r\n"},
      {"150 letters", Rep(u"a", 150),
       Rep(u"a", 70) + u"\r\n" + Rep(u"a", 70) + u"\r\n" + Rep(u"a", 10) + u"\r\n"},
      {"35 double-byte characters are 70 bytes", Rep(kA, 35), Rep(kA, 35) + u"\r\n\r\n"},
      {"double-byte character takes 69 to 71", Rep(u"a", 69) + kA + u"b",
       Rep(u"a", 69) + kA + u"\r\nb\r\n"},
      {"double-byte character takes 68 to 70", Rep(u"a", 68) + kA + u"b",
       Rep(u"a", 68) + kA + u"\r\nb\r\n"},
      {"half-width kana is one byte", Rep(kKana, 71), Rep(kKana, 70) + u"\r\n" + kKana + u"\r\n"},
      {"own line break stays and does not close", u"ab\r\ncd", u"ab\r\ncd\r\n"},
      {"added break falls between CR and LF", Rep(u"a", 69) + u"\r\nx",
       Rep(u"a", 69) + u"\r\r\n\nx\r\n"},
      {"surrogate pair is two bytes and never split", Rep(u"a", 69) + kEmoji + u"b",
       Rep(u"a", 69) + kEmoji + u"\r\nb\r\n"},
      {"surrogate pairs only", Rep(kEmoji, 36), Rep(kEmoji, 35) + u"\r\n" + kEmoji + u"\r\n"},
      {"character outside the code page is two bytes", Rep(kE, 35) + u"z",
       Rep(kE, 35) + u"\r\nz\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToUtf8(WrapAtBytes(c.input)), ToUtf8(c.expected));
  }
}

TEST(Wrap, TrimTable) {
  struct Case {
    const char* name;
    Text input;
    Text expected;
  };
  const Case cases[] = {
      {"trailing spaces go", u"abc   ", u"abc"},
      {"space before a line end stays", u"abc \r\n", u"abc \r\n"},
      {"ideographic space stays", u"abc\u3000", u"abc\u3000"},
      {"tab ends the trim", u"abc \t ", u"abc \t"},
      {"spaces only", u"   ", u""},
      {"empty", u"", u""},
      {"cut at the first NUL, then trimmed", Text(u"ab \0cd", 6), u"ab"},
      {"leading NUL keeps the text", Text(u"\0ab  ", 5), Text(u"\0ab", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToUtf8(TrimForWrap(c.input)), ToUtf8(c.expected));
  }
}

TEST(Wrap, EveryCharacterReachesTheResultOnce) {
  // A long mixed text of any length wraps; removing the added CR LF pairs gives it back.
  Text text;
  for (int i = 0; i < 40000; ++i) text += (i % 7 == 0) ? kA : (i % 11 == 0) ? kEmoji : u"x";
  Text wrapped = WrapAtBytes(text);
  Text rebuilt;
  std::size_t lines = 0;
  for (std::size_t pos = 0; pos < wrapped.size();) {
    std::size_t end = wrapped.find(u"\r\n", pos);
    ASSERT_NE(end, Text::npos);
    Text line = wrapped.substr(pos, end - pos);
    std::size_t width = LenA(line);
    if (end + 2 < wrapped.size()) {
      EXPECT_TRUE(width == 70 || width == 71) << "line " << lines << " has " << width;
    }
    rebuilt += line;
    pos = end + 2;
    ++lines;
  }
  EXPECT_EQ(rebuilt, text);
}

TEST(Wrap, LenACountsCodePageBytes) {
  EXPECT_EQ(LenA(u""), 0u);
  EXPECT_EQ(LenA(u"abc"), 3u);
  EXPECT_EQ(LenA(u"あい"), 4u);
  EXPECT_EQ(LenA(u"ｱｲ"), 2u);
  EXPECT_EQ(LenA(u"a\r\n"), 3u);
  EXPECT_EQ(LenA(kEmoji), 2u);
  EXPECT_EQ(LenA(kE), 2u);
}

}  // namespace
}  // namespace pd
