#include "common/codepage.h"

#include <gtest/gtest.h>

namespace pd {
namespace {

TEST(CodePage, EncodesAndDecodesShiftJis) {
  struct Case {
    const char* name;
    Text text;
    std::string bytes;
  };
  const Case cases[] = {
      {"ASCII", u"abc", "abc"},
      {"hiragana", u"あ", "\x82\xA0"},
      {"kanji", u"日本", "\x93\xFA\x96\x7B"},
      {"trail byte in ASCII range", u"ソ", "\x83\x5C"},
      {"half-width kana", u"ｱ", "\xB1"},
      {"line break", u"a\r\nb", "a\r\nb"},
      {"empty", u"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codepage::Encode(c.text), c.bytes);
    EXPECT_EQ(ToUtf8(codepage::Decode(c.bytes)), ToUtf8(c.text));
  }
}

TEST(CodePage, UnrepresentableCharactersBecomeTheDefaultCharacter) {
  // Like the system converter: one "?" for each unit of a surrogate pair.
  EXPECT_EQ(codepage::Encode(u"a\U0001F600b"), "a??b");
  EXPECT_EQ(codepage::Encode(u"\u0905"), "?");
}

TEST(CodePage, CharacterWidths) {
  struct Case {
    const char* name;
    Text ch;
    int width;
  };
  const Case cases[] = {
      {"ASCII letter", u"a", 1},       {"NUL", Text(1, u'\0'), 1},
      {"hiragana", u"あ", 2},          {"ideographic space", u"\u3000", 2},
      {"half-width kana", u"ｱ", 1},    {"surrogate pair", u"\U0001F600", 2},
      {"outside the code page", u"é", 2}, {"lone surrogate", Text(1, u'\xD800'), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codepage::CharByteWidth(c.ch), c.width);
  }
  EXPECT_EQ(codepage::ByteWidth(u"aあｱ\U0001F600"), 6u);
}

}  // namespace
}  // namespace pd

namespace pd {
namespace {

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
  struct Case {
    const char* name;
    std::string bytes;
    Text text;
  };
  const Case cases[] = {
      {"two, three and four bytes", "\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", u"éあ\U0001F600"},
      {"lead bytes past F4", "\xF5\x80\x80" "a\xFF", u"\uFFFD\uFFFD\uFFFDa\uFFFD"},
      {"overlong", "\xC0\xAF\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"cut short", "\xE3\x81", u"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FromUtf8(c.bytes), c.text);
  }
  EXPECT_EQ(ToUtf8(u"éあ\U0001F600"), "\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace pd
