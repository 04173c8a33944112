// Word edges: one character of each kind on each side of a hit, and the line's ends.
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "search/engine/word_kind.h"

namespace pd::search::engine::test {
namespace {

struct Sample {
  const char* name;
  const char16_t* unit;  // one character of the kind
  WordKind kind;
};

const Sample kSamples[] = {
    {"ASCII letter", u"a", WordKind::Ascii},
    {"ASCII digit", u"7", WordKind::Ascii},
    {"underscore", u"_", WordKind::Ascii},
    {"full-width letter", u"\uFF21", WordKind::FullWidth},
    {"full-width digit", u"\uFF17", WordKind::FullWidth},
    {"hiragana", u"\u3042", WordKind::Hiragana},
    {"katakana", u"\u30A2", WordKind::Katakana},
    {"long-vowel sign", u"\u30FC", WordKind::Katakana},
    {"half-width katakana", u"\uFF71", WordKind::HalfWidth},
    {"half-width voicing mark", u"\uFF9E", WordKind::HalfWidth},
    {"kanji", u"\u691C", WordKind::Kanji},
    {"iteration mark", u"\u3005", WordKind::Kanji},
    {"ideograph beyond the first plane", u"\U00020B9F", WordKind::Kanji},
    {"blank", u" ", WordKind::Other},
    {"sign", u"(", WordKind::Other},
    {"ideographic space", u"\u3000", WordKind::Other},
    {"Latin letter with accent", u"\u00E9", WordKind::Other},
    {"emoji", u"\U0001F600", WordKind::Other},
};

TEST(WordKind, SortsCharactersIntoKinds) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(KindOf(s.unit[0]), s.kind);
  }
}

// Every pair of kinds on either side of a hit's edge: an edge where they differ or
// one of them is Other.
TEST(WordKind, AnEdgeLiesWhereTheKindChanges) {
  for (const Sample& a : kSamples) {
    for (const Sample& b : kSamples) {
      const Text before(a.unit), after(b.unit);
      const Text line = before + after;
      SCOPED_TRACE(std::string(a.name) + " | " + b.name);
      const bool edge = a.kind != b.kind || a.kind == WordKind::Other;
      EXPECT_EQ(IsWordEdge(line, before.size()), edge);
    }
  }
}

TEST(WordKind, WholeWordsInLines) {
  struct Case {
    const char16_t* line;
    std::size_t from, length;
    bool whole;
  };
  const Case cases[] = {
      {u"hello", 0, 5, true},                 // the whole line
      {u"helloWorld", 0, 5, false},           // continues after
      {u"say hello_x", 4, 5, false},          // _ is a word character
      {u"(hello)", 1, 5, true},
      {u"\u691C\u7D22\u3092\u958B\u59CB", 0, 2, true},   // 検索を開始: kanji, then hiragana
      {u"\u691C\u7D22\u958B\u59CB", 0, 2, false},        // 検索開始: kanji go on
      {u"\u30C6\u30B9\u30C8\u30FC", 0, 3, false},        // テストー: ー is katakana
      {u"\u30C6\u30B9\u30C8\u3092", 0, 3, true},         // テストを
      {u"a\u3042", 0, 1, true},                          // ASCII beside hiragana
      {u"\U00020B9F\u5B50", 0, 2, false},                 // a plane-2 kanji before a kanji
      {u"x\U00020B9F", 1, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    EXPECT_EQ(IsWholeWord(c.line, c.from, c.length), c.whole);
  }
}

}  // namespace
}  // namespace pd::search::engine::test
