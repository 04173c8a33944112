/*
 * Checks the decisions taken before chosen results are opened: which distinct targets they come
 * to, what to ask for that many, and whether a path's type runs when opened. They are plain
 * functions of text and counts, so no window is needed here.
 */
#include "search/results/open_plan.h"

#include <gtest/gtest.h>

namespace pd::search::results {
namespace {

TEST(OpenPlan, EachFileOrFolderOnceInListOrder) {
  // A repeat keeps the place of its first occurrence, and the empty path at the end must give no
  // target.
  const std::vector<TextView> paths = {u"C:\\a\\1.txt", u"C:\\b\\2.txt", u"C:\\a\\1.txt",
                                       u"C:\\a\\3.txt", u"C:\\b\\2.txt", u""};
  EXPECT_EQ(OpenTargets(paths, false),
            (std::vector<Text>{u"C:\\a\\1.txt", u"C:\\b\\2.txt", u"C:\\a\\3.txt"}));
  // Paths are compared after the cut to their folder, which keeps its final backslash: three
  // distinct files become two folders.
  EXPECT_EQ(OpenTargets(paths, true), (std::vector<Text>{u"C:\\a\\", u"C:\\b\\"}));
}

TEST(OpenPlan, AsksPastTenAndSaysWhenOnlyTheFirstOpen) {
  // An empty question means opening without asking.
  const struct {
    std::size_t targets;
    bool folders;
    Text question;
  } cases[] = {
      {1, false, u""},
      {10, false, u""},
      {11, false, u"11 個のファイルをすべて開きます。よろしいですか？"},
      {11, true, u"11 個のフォルダをすべて開きます。よろしいですか？"},
      {50, false, u"50 個のファイルをすべて開きます。よろしいですか？"},
      {51, false, u"51 個のファイルのうち、一覧の順に最初の 50 個を開きます。よろしいですか？"},
      {1000000, true, u"1000000 個のフォルダのうち、一覧の順に最初の 50 個を開きます。よろしいですか？"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OpenQuestion(c.targets, c.folders), c.question) << c.targets;
}

TEST(OpenPlan, KnowsTheTypesThatRunWhenOpened) {
  // The .hta, .lnk, .url, .ps1, .msi and .reg cases are missing from this list on purpose: they
  // must count as running without it.
  const TextView pathext = u".COM;.EXE;.BAT;.CMD;.VBS;.JS;.FOO";
  const struct {
    TextView path;
    // Only the last extension of the last path part decides, in either case.
    bool runs;
  } cases[] = {
      {u"C:\\t\\tool.bat", true},    {u"C:\\t\\TOOL.CMD", true},   {u"C:\\t\\a.exe", true},
      {u"C:\\t\\x.js", true},        {u"C:\\t\\page.hta", true},   {u"C:\\t\\link.lnk", true},
      {u"C:\\t\\site.url", true},    {u"C:\\t\\s.ps1", true},      {u"C:\\t\\setup.msi", true},
      {u"C:\\t\\keys.reg", true},    {u"C:\\t\\own.foo", true},    {u"C:\\t\\memo.txt", false},
      {u"C:\\t\\data.csv", false},   {u"C:\\t\\noext", false},     {u"C:\\t.bat\\readme", false},
      {u"C:\\t\\a.bat.txt", false},  {u"C:\\t\\.bat", true},       {u"C:\\t\\x.batch", false},
  };
  for (const auto& c : cases) EXPECT_EQ(RunsWhenOpened(c.path, pathext), c.runs) << ToUtf8(c.path);
  EXPECT_FALSE(RunsWhenOpened(u"C:\\t\\own.foo", u""));  // only through PATHEXT
}

}  // namespace
}  // namespace pd::search::results
