#include "common/wildcard.h"

#include <gtest/gtest.h>

#include <vector>

namespace pd {
namespace {

TEST(Wildcard, TempFilePattern) {
  struct Case {
    Text name;
    bool matches;
  };
  // In pdr.tmp.tmp the star takes the first ".tmp", and in pdr.tmp it takes nothing. pdr1.tmp.bak
  // fails because text is left over after the pattern's end.
  const Case cases[] = {
      {u"pdr0001.tmp", true},  {u"PDRX.TMP", true},      {u"pdr.tmp", true},
      {u"pdr.txt", false},     {u"xpdr1.tmp", false},    {u"pdrnotes.tmpl", false},
      {u"pdr1.tmp.bak", false}, {u"pdr.tmp.tmp", true},  {u"pd.tmp", false},
      {u"pdr日本.tmp", true},   {u"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    EXPECT_EQ(MatchesWildcard(c.name, u"pdr*.tmp"), c.matches);
  }
}

TEST(Wildcard, QuestionMarkAndStars) {
  EXPECT_TRUE(MatchesWildcard(u"abc", u"a?c"));
  EXPECT_FALSE(MatchesWildcard(u"ac", u"a?c"));
  EXPECT_TRUE(MatchesWildcard(u"anything", u"*"));
  EXPECT_TRUE(MatchesWildcard(u"", u"*"));
  EXPECT_TRUE(MatchesWildcard(u"aXbXc", u"a*b*c"));
  EXPECT_FALSE(MatchesWildcard(u"aXbXd", u"a*b*c"));
  // Many stars on a long name stay fast (no exponential backtracking).
  EXPECT_FALSE(MatchesWildcard(Text(5000, u'a'), u"*a*a*a*a*a*a*a*b"));
}

// "?" is one character, a surrogate pair too, even where a star gives characters back.
TEST(Wildcard, QuestionMarkTakesASurrogatePairWhole) {
  const Text pair = u"\U00020B9F";  // one character outside the basic plane: two units
  struct Case {
    const char* label;
    Text name;
    Text pattern;
    bool matches;
  };
  const Case cases[] = {
      {"one ? for the pair", pair, u"?", true},
      {"two ? are two characters", pair, u"??", false},
      {"the pair among others", u"a" + pair + u"b", u"a?b", true},
      {"a star gives back whole characters", pair + u"b", u"*?b", true},
      {"too few characters after a star", pair + u"b", u"*??b", false},
      {"a lone high unit is one character", Text(1, u'\xD842') + u"b", u"?b", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches);
  }
}

// The folded match compares through the given table, not through ASCII alone: with a
// table that also folds full-width letters, "ａ" is "Ａ"; the pattern is taken as folded.
TEST(Wildcard, FoldedMatchUsesTheTable) {
  std::vector<char16_t> upper(0x10000);
  for (unsigned u = 0; u < 0x10000; ++u) upper[u] = static_cast<char16_t>(u);
  for (char16_t c = u'a'; c <= u'z'; ++c) upper[c] = c - 0x20;
  for (char16_t c = u'\xFF41'; c <= u'\xFF5A'; ++c) upper[c] = c - 0x20;
  struct Case {
    Text name;
    Text pattern;
    bool matches;
  };
  const Case cases[] = {
      {u"ｄａｔａ1.txt", u"ＤＡＴＡ?.TXT", true},
      {u"ＤＡＴＡ1.TXT", u"ＤＡＴＡ*", true},
      {u"data.txt", u"*.TXT", true},
      {u"data.txt", u"*.txt", false},  // a pattern not folded finds no lower-case name
      {u"データ.csv", u"デ*.CSV", true},
      {u"データ.csv", u"ダ*.CSV", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name) + " ~ " + ToUtf8(c.pattern));
    EXPECT_EQ(MatchesFoldedWildcard(c.name, c.pattern, upper.data()), c.matches);
  }
  EXPECT_FALSE(MatchesWildcard(u"ｄａｔａ", u"ＤＡＴＡ")) << "ASCII folding alone";
}

}  // namespace
}  // namespace pd
