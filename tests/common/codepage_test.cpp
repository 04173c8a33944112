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

// A lead and a trail byte whose place the code page leaves empty read as one U+FFFD for
// both bytes, so that what follows stays where it is; the real "・", the user-defined
// rows and the NEC-selected IBM kanji keep their characters.
TEST(CodePage, EmptyShiftJisPlacesReadAsOneReplacementCharacter) {
  struct Case {
    const char* name;
    std::string bytes;
    Text text;
  };
  const Case cases[] = {
      {"row 2 past its symbols", "\x81\xAD" "a", u"\uFFFDa"},
      {"lead 85 (rows 9 and 10)", "\x85\x40" "a", u"\uFFFDa"},
      {"lead 86, a trail past 7F", "\x86\x9E" "a", u"\uFFFDa"},
      {"lead 88 before its first kanji", "\x88\x40\x88\x9F", u"\uFFFD亜"},
      {"lead EB (rows 85 and 86)", "\xEB\x40" "@", u"\uFFFD@"},
      {"lead EF, the last trail", "\xEF\xFC" "z", u"\uFFFDz"},
      {"lead FC past its last kanji", "\xFC\x4B\xFC\x4C" "z", u"黑\uFFFDz"},
      {"a trail that is a lead too", "\x85\x81\x45", u"\uFFFDE"},
      {"between characters", "\x82\xA0\x82\x40\x82\xA2", u"あ\uFFFDい"},
      {"the real middle dot", "\x81\x45\x85\x45", u"・\uFFFD"},
      {"user-defined rows F0-F9", "\xF0\x40\xF5\xA1\xF9\xFC", u"\uE000\uE40C\uE757"},
      {"NEC-selected IBM kanji", "\xED\x40", u"纊"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToUtf8(codepage::Decode(c.bytes)), ToUtf8(c.text));
    EXPECT_EQ(ToUtf8(codepage::DecodeIn(932, c.bytes)), ToUtf8(c.text));
  }
}

// Over every lead and trail byte: one unit for the pair, the default character U+30FB
// only where it is the real one.
TEST(CodePage, EveryShiftJisPairIsOneUnit) {
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead >= 0xA0 && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      Text got = codepage::Decode(pair + "a");
      ASSERT_EQ(got.size(), 2u) << std::hex << lead << " " << trail;
      ASSERT_EQ(got[0] == u'\u30FB', lead == 0x81 && trail == 0x45) << std::hex << lead << " " << trail;
    }
  }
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
