#include "app/tray_tip.h"

#include <gtest/gtest.h>

namespace pd {
namespace {

TEST(TrayTip, NamesTheProgramAndCountsARunningSearchInGroupsOfThree) {
  const struct {
    std::optional<std::size_t> entries;
    Text tip;
  } cases[] = {
      {std::nullopt, u"Pindrake"},
      {0, u"Pindrake - 検索中 0 件"},
      {999, u"Pindrake - 検索中 999 件"},
      {1000, u"Pindrake - 検索中 1,000 件"},
      {1076792, u"Pindrake - 検索中 1,076,792 件"},
      {4294967295u, u"Pindrake - 検索中 4,294,967,295 件"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrayTipFor(c.entries), c.tip);
}

TEST(TrayTip, TheNothingFoundNoticeQuotesTheTextAsTheMenuDoes) {
  const struct {
    Text text, notice;
  } cases[] = {
      {u"PM_RESUME", u"「PM_RESUME」は見つかりませんでした"},
      {u"", u"「」は見つかりませんでした"},
      {Text(40, u'あ'), u"「" + Text(32, u'あ') + u"…」は見つかりませんでした"},
  };
  for (const auto& c : cases) EXPECT_EQ(NothingFoundNotice(c.text), c.notice);
}

}  // namespace
}  // namespace pd
