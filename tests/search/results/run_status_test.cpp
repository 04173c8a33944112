#include "search/results/run_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"

namespace pd::search::results {
namespace {

engine::MatchOptions Options(int caseMode, bool fold = false, bool word = false, bool regex = false) {
  engine::MatchOptions o;
  o.caseMode = caseMode;
  o.foldWidthKana = fold;
  o.wholeWord = word;
  o.regex = regex;
  return o;
}

TEST(RunStatus, TheEndTellsFiguresTimeOutcomeConditionsAndUnreadableFiles) {
  const struct Row {
    const char* name;
    RunFigures figures;
    std::uint64_t ms;
    RunOutcome outcome;
    engine::MatchOptions options;
    bool masked;
    TextView want;
  } rows[] = {
      {"plain, regardless of case", {12, 30, 4, 0}, 840, RunOutcome::Finished, Options(0), false,
       u"12 件 (30 ファイル中 4 ファイル) ・ 0.84 秒"},
      {"case told apart", {1, 1, 1, 0}, 1000, RunOutcome::Finished, Options(1), false,
       u"1 件 (1 ファイル中 1 ファイル) ・ 1.00 秒 ・ 大文字小文字"},
      {"every condition, in the table's order", {0, 2, 0, 0}, 0, RunOutcome::Finished,
       Options(1, true, true, true), true,
       u"0 件 (2 ファイル中 0 ファイル) ・ 0.00 秒 ・ 大文字小文字 ・ 全角半角かな ・ 単語 ・ 正規表現 ・ マスク"},
      {"whole words and the mask", {3, 9, 2, 0}, 5, RunOutcome::Finished, Options(0, false, true), true,
       u"3 件 (9 ファイル中 2 ファイル) ・ 0.01 秒 ・ 単語 ・ マスク"},
      {"stopped, before its conditions", {1234567, 45678, 901, 0}, 125004, RunOutcome::Stopped,
       Options(0, false, false, true), false,
       u"1,234,567 件 (45,678 ファイル中 901 ファイル) ・ 125.00 秒 ・ 中止 ・ 正規表現"},
      {"failed", {5, 6, 1, 0}, 994, RunOutcome::Failed, Options(0), false,
       u"5 件 (6 ファイル中 1 ファイル) ・ 0.99 秒 ・ 失敗"},
      {"unreadable files last", {2, 10, 1, 3}, 4, RunOutcome::Finished, Options(1, true), false,
       u"2 件 (10 ファイル中 1 ファイル) ・ 0.00 秒 ・ 大文字小文字 ・ 全角半角かな ・ 読めなかったファイル 3"},
      {"a case mode that finds nothing names no case", {0, 1, 0, 0}, 3600000, RunOutcome::Finished, Options(7),
       false, u"0 件 (1 ファイル中 0 ファイル) ・ 3,600.00 秒"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ToUtf8(EndStatus(row.figures, row.ms, row.outcome, row.options, row.masked)), ToUtf8(row.want));
  }
}

TEST(RunStatus, ARunningSearchTellsItsCountsAndTheFileBeingRead) {
  EXPECT_EQ(ToUtf8(RunningStatus({1234, 56, 7, 1}, u"C:\\t\\a.txt")), "検索中 1,234 件 ・ 56 ファイル ・ C:\\t\\a.txt");
  EXPECT_EQ(ToUtf8(RunningStatus({0, 0, 0, 0}, u"")), "検索中 0 件 ・ 0 ファイル");
}

TEST(RunStatus, TheUnreadableFilesBoxListsThePathsKeptAndCountsTheRest) {
  std::vector<Text> many;
  for (int i = 0; i < 40; ++i) many.push_back(u"C:\\f" + Text(1, static_cast<char16_t>(u'A' + i % 26)));
  const struct Row {
    const char* name;
    std::vector<Text> paths;
    std::uint64_t count;
    std::string want;
  } rows[] = {
      {"each listed", {u"C:\\a.txt", u"C:\\b.txt"}, 2, "開けなかったか読めなかったファイル: 2\r\nC:\\a.txt\r\nC:\\b.txt"},
      {"more than were kept", {u"C:\\a.txt"}, 1500, "開けなかったか読めなかったファイル: 1,500\r\nC:\\a.txt\r\nほか 1,499 ファイル"},
      {"thirty at most", many, 40, [&] {
         std::string s = "開けなかったか読めなかったファイル: 40";
         for (int i = 0; i < 30; ++i) s += "\r\nC:\\f" + std::string(1, static_cast<char>('A' + i % 26));
         return s + "\r\nほか 10 ファイル";
       }()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ToUtf8(UnreadableListText(row.paths, row.count)), row.want);
  }
}

}  // namespace
}  // namespace pd::search::results
