#include "app/command_menu.h"

#include <gtest/gtest.h>

namespace pd {
namespace {

Text Letters(std::size_t n) {
  Text t;
  for (std::size_t i = 0; i < n; ++i) t.push_back(static_cast<char16_t>(u'a' + i % 26));
  return t;
}

TEST(CommandMenu, DisplayTextTable) {
  struct Case {
    const char* name;
    Text clip;
    Text expected;
  };
  const Case cases[] = {
      {"31 characters whole", Letters(31), Letters(31)},
      {"32 characters whole and marked", Letters(32), Letters(32) + u"…"},
      {"100 characters cut to 32", Letters(100), Letters(32) + u"…"},
      {"empty", u"", u""},
      {"line breaks, tabs and & unchanged", u"a&b\tc\r\nd", u"a&b\tc\r\nd"},
      {"CR LF counts two", Text(30, u'x') + u"\r\nz", Text(30, u'x') + u"\r\n…"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MakeDisplayText(c.clip), c.expected);
  }
}

TEST(CommandMenu, EmptyTextLeavesOnlyTheSuffixes) {
  MenuCaptions c = BuildMenuCaptions(u"");
  EXPECT_EQ(c.header, u"クリップボード内データ「」についての処理");
  EXPECT_EQ(c.targets[0], u"をディレクトリ内から検出(子ディレクトリ含む)");
}

}  // namespace
}  // namespace pd
