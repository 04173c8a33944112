// The conditions table: pdsearch's flags, the defaults, the mask history and the check of
// a regular expression.
#include "search/conditions/conditions.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

namespace pd::search::conditions {
namespace {

TEST(ConditionTable, EveryRowHasItsOwnKeyFlagAndCaption) {
  std::set<std::pair<Text, Text>> keys;
  std::set<std::string_view> flags;
  std::set<Text> captions;
  for (const ConditionRow& row : ConditionTable()) {
    EXPECT_TRUE(keys.insert({Text(row.section), Text(row.key)}).second) << ToUtf8(row.key);
    EXPECT_TRUE(flags.insert(row.commandFlag).second) << row.commandFlag;
    EXPECT_TRUE(captions.insert(Text(row.caption)).second) << ToUtf8(row.caption);
    EXPECT_EQ(FindRow(row.section, row.key), &row);
    if (row.type == ConditionType::Flag) {
      // Turning a row on and off changes that row alone.
      SearchConditions c = DefaultConditions();
      row.turn(c, !row.isOn(c));
      SearchConditions back = c;
      row.turn(back, !row.isOn(back));
      EXPECT_NE(c, DefaultConditions()) << row.commandFlag;
      EXPECT_EQ(back, DefaultConditions()) << row.commandFlag;
    }
  }
  EXPECT_EQ(FindRow(u"REC", u"DIR"), nullptr);
}

TEST(ConditionTable, StoredDefaultsAndCommandLineDefaults) {
  const SearchConditions stored = DefaultConditions();
  EXPECT_EQ(stored.options.caseMode, 0);  // nothing stored: regardless of case
  EXPECT_FALSE(stored.options.skipBinary || stored.options.foldWidthKana || stored.options.wholeWord ||
               stored.options.regex);
  EXPECT_EQ(stored.mask, u"");
  const SearchConditions command = CommandLineDefaults();
  EXPECT_EQ(command.options.caseMode, 1);  // pdsearch: exactly as written unless --ignore-case
  EXPECT_FALSE(command.options.skipBinary || command.options.foldWidthKana || command.options.wholeWord ||
               command.options.regex);
}

TEST(ConditionTable, CommandFlags) {
  struct Row {
    std::vector<std::string_view> args;
    std::size_t nextAt;  // where the loop goes on
    bool taken, missing;
    SearchConditions want;
  };
  SearchConditions base = CommandLineDefaults();
  auto with = [&](auto change) {
    SearchConditions c = base;
    change(c);
    return c;
  };
  const Row rows[] = {
      {{"--ignore-case"}, 0, true, false, with([](auto& c) { c.options.caseMode = 0; })},
      {{"--fold"}, 0, true, false, with([](auto& c) { c.options.foldWidthKana = true; })},
      {{"--skip-binary"}, 0, true, false, with([](auto& c) { c.options.skipBinary = true; })},
      {{"--word"}, 0, true, false, with([](auto& c) { c.options.wholeWord = true; })},
      {{"--regex"}, 0, true, false, with([](auto& c) { c.options.regex = true; })},
      {{"--mask", "*.txt;#skip"}, 1, true, false, with([](auto& c) { c.mask = u"*.txt;#skip"; })},
      {{"--mask", "*.テキスト"}, 1, true, false, with([](auto& c) { c.mask = u"*.テキスト"; })},
      {{"--mask"}, 0, true, true, base},
      {{"--tree"}, 0, false, false, base},
      {{"--Word"}, 0, false, false, base},
  };
  for (const Row& row : rows) {
    SearchConditions c = base;
    std::size_t i = 0;
    bool missing = true;
    EXPECT_EQ(ApplyCommandFlag(row.args, i, c, missing), row.taken) << row.args[0];
    EXPECT_EQ(missing, row.missing) << row.args[0];
    EXPECT_EQ(i, row.nextAt) << row.args[0];
    EXPECT_EQ(c, row.want) << row.args[0];
  }
  EXPECT_EQ(CommandFlagsUsage(),
            "[--skip-binary] [--fold] [--ignore-case] [--word] [--regex] [--mask TEXT]");
}

TEST(MaskHistory, NewestFirstNoTwiceTenAtMost) {
  struct Row {
    const char* name;
    std::vector<Text> before;
    Text mask;
    std::vector<Text> after;
  };
  std::vector<Text> ten, tenAfter{u"*.new"};
  for (int i = 0; i < 10; ++i) ten.push_back(u"*." + Text(1, static_cast<char16_t>(u'a' + i)));
  tenAfter.insert(tenAfter.end(), ten.begin(), ten.begin() + 9);
  const Row rows[] = {
      {"first", {}, u"*.txt", {u"*.txt"}},
      {"newest first", {u"*.c"}, u"*.txt", {u"*.txt", u"*.c"}},
      {"an old one moves up", {u"*.c", u"*.txt", u"*.h"}, u"*.txt", {u"*.txt", u"*.c", u"*.h"}},
      {"the newest again", {u"*.txt", u"*.c"}, u"*.txt", {u"*.txt", u"*.c"}},
      {"the oldest goes past ten", ten, u"*.new", tenAfter},
      {"an empty mask is no entry", {u"*.c"}, u"", {u"*.c"}},
      {"stored gaps and twins go", {u"*.c", u"", u"*.c", u"*.h"}, u"", {u"*.c", u"*.h"}},
  };
  for (const Row& row : rows) EXPECT_EQ(MaskHistoryWith(row.before, row.mask), row.after) << row.name;
}

TEST(PatternProblem, OnlyARegularExpressionThatDoesNotCompile) {
  SearchConditions regex = DefaultConditions();
  regex.options.regex = true;
  EXPECT_EQ(PatternProblem(u"(", DefaultConditions()), u"");  // a plain text is never a pattern
  EXPECT_EQ(PatternProblem(u"a(b|c)+", regex), u"");
  const Text problem = PatternProblem(u"ab(", regex);
  EXPECT_EQ(problem.rfind(u"正規表現が正しくありません: ", 0), 0u) << ToUtf8(problem);
  EXPECT_NE(problem.find(u"(位置 4)"), Text::npos) << ToUtf8(problem);
}

}  // namespace
}  // namespace pd::search::conditions
