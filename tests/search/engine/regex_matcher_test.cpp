// Regular expressions on decoded lines: the matches, left to right and not overlapping,
// each with its length; case, width and kana; patterns that don't compile; limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "search/engine/regex_matcher.h"

namespace pd::search::engine::test {
namespace {

std::vector<std::pair<std::size_t, std::size_t>> Find(const char* pattern, const char* line,
                                                      MatchOptions options, bool* complete = nullptr) {
  auto m = RegexMatcher::Compile(FromUtf8(pattern), options);
  EXPECT_TRUE(m) << pattern;
  if (!m) return {};
  auto scratch = m->NewScratch();
  std::vector<RegexMatcher::Match> found;
  const Text text = FromUtf8(line);
  const bool whole = m->Matches(text.data(), text.size(), *scratch, found);
  if (complete) *complete = whole;
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (const auto& f : found) out.emplace_back(f.from, f.length);
  return out;
}

TEST(RegexMatcher, FindsTheMatchesOfALine) {
  using Hits = std::vector<std::pair<std::size_t, std::size_t>>;
  struct Case {
    const char* pattern;
    const char* line;
    int caseMode;
    bool fold;
    Hits want;
  };
  const Case cases[] = {
      {"mutex_(lock|unlock)\\(", "mutex_lock(a); mutex_unlock(a);", 1, false, {{0, 11}, {15, 13}}},
      {"aa", "aaaaa", 1, false, {{0, 2}, {2, 2}}},  // not overlapping
      {"x*", "axxb", 1, false, {{1, 2}}},           // no empty matches
      {"^\\s*#include", "  #include <a>", 1, false, {{0, 10}}},
      {"end$", "the end", 1, false, {{4, 3}}},
      {"abc", "ABC abc", 0, false, {{0, 3}, {4, 3}}},
      {"abc", "ABC abc", 1, false, {{4, 3}}},
      {"(ファイル|スレッド)\\S*", "このファイルを開く　スレッド数", 1, false, {{2, 7}, {10, 5}}},
      {"\\bword\\b", "word words sword word", 1, false, {{0, 4}, {17, 4}}},
      {"テスト", "ﾃｽﾄ と てすと", 1, true, {{0, 3}, {6, 3}}},
      {"データ", "ﾃﾞｰﾀ", 1, true, {{0, 4}}},     // a letter and its mark as one
      {"（a）", "(a)", 1, true, {{0, 3}}},        // full-width signs stay characters
      {"[ァ-ン]+", "カタカナ", 1, true, {{0, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " in " + c.line);
    MatchOptions o;
    o.caseMode = c.caseMode;
    o.foldWidthKana = c.fold;
    o.regex = true;
    EXPECT_EQ(Find(c.pattern, c.line, o), c.want);
  }
}

TEST(RegexMatcher, APatternThatDoesNotCompileSaysWhyAndWhere) {
  struct Case {
    const char* pattern;
    std::size_t offset;
  };
  const Case cases[] = {{"(abc", 4}, {"a[b", 3}, {"[z-a]", 3}, {"*a", 0}, {"a{2,1}", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    MatchOptions o;
    o.regex = true;
    const auto e = CheckPattern(FromUtf8(c.pattern), o);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->message.empty());
    EXPECT_EQ(e->offset, c.offset);
    EXPECT_EQ(RegexMatcher::Compile(FromUtf8(c.pattern), o), nullptr);
  }
  EXPECT_FALSE(CheckPattern(u"a(b|c)+", MatchOptions{}));
}

// A pattern that backtracks without end on a line stops at its limit, soon, and says so.
TEST(RegexMatcher, ALineThatReachesTheLimitsIsLeft) {
  MatchOptions o;
  o.regex = true;
  bool complete = true;
  const std::string line(40, 'a');
  EXPECT_TRUE(Find("(a+)+$", (line + "!").c_str(), o, &complete).empty());
  EXPECT_FALSE(complete);
  EXPECT_EQ(Find("(a+)+!", (line + "!").c_str(), o, &complete).size(), 1u);
  EXPECT_TRUE(complete);
}

// A damaged UTF-16 line (a lone surrogate) is matched around it, without an error.
TEST(RegexMatcher, ALoneSurrogateMatchesNothing) {
  auto m = RegexMatcher::Compile(u"b.", MatchOptions{});
  ASSERT_TRUE(m);
  auto s = m->NewScratch();
  std::vector<RegexMatcher::Match> found;
  const Text line = u"ab\xD800" u"bc";
  EXPECT_TRUE(m->Matches(line.data(), line.size(), *s, found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].from, 3u);
}

}  // namespace
}  // namespace pd::search::engine::test
