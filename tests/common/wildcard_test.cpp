/*
 * Checks that MatchesWildcard ignores case, compares the whole name, and takes `*` as any run of
 * characters, even none, and `?` as exactly one.
 */
#include "common/wildcard.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pd
