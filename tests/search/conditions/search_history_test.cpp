#include "search/conditions/history.h"

#include <gtest/gtest.h>

#include "common/strings.h"

namespace pd::search::conditions {
namespace {

std::vector<Text> Numbered(int from, int to) {
  std::vector<Text> out;
  for (int i = from; i < to; ++i) out.push_back(u"t" + DecimalText(i));
  return out;
}

TEST(SearchTextHistory, NewestFirstNoTwiceTwentyAtMost) {
  const Text longest(kLongestKeptSearchText, u'x');
  const struct Row {
    const char* name;
    std::vector<Text> before;
    Text text;
    std::vector<Text> after;
  } rows[] = {
      {"into an empty one", {}, u"needle", {u"needle"}},
      {"a used text moves to the front", {u"a", u"b", u"c"}, u"c", {u"c", u"a", u"b"}},
      {"the oldest goes past twenty", Numbered(0, 20), u"new",
       [] {
         std::vector<Text> v{u"new"};
         for (Text& t : Numbered(0, 19)) v.push_back(t);
         return v;
       }()},
      {"a text differing only in case is another", {u"Needle"}, u"needle", {u"needle", u"Needle"}},
      {"empty and repeated stored entries drop out", {u"a", u"", u"a", u"b"}, u"c", {u"c", u"a", u"b"}},
      {"an empty text leaves it", {u"a", u"b"}, u"", {u"a", u"b"}},
      {"the longest a value keeps is kept", {u"a"}, longest, {longest, u"a"}},
      {"a longer text is not", {u"a"}, longest + u"y", {u"a"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SearchTextHistoryWith(row.before, row.text), row.after);
  }
  EXPECT_EQ(SearchTextHistoryWith(Numbered(0, 30), u"t25").size(), kSearchTextHistoryKeys);
}

}  // namespace
}  // namespace pd::search::conditions
