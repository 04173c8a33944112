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

}  // namespace
}  // namespace pd
