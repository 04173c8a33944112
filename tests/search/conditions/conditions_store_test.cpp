// The conditions in a real registry store: every row round-trips, and the values stored
// today read as they always did.
#include "search/conditions/conditions_store_win.h"

#include <gtest/gtest.h>

#include "common/strings.h"
#include "support/test_store_win.h"

namespace pd::search::conditions {
namespace {

TEST(ConditionsStore, EveryRowRoundTrips) {
  for (const ConditionRow& row : ConditionTable()) {
    test::TestStore store;
    SearchConditions c = DefaultConditions();
    if (row.type == ConditionType::Flag) row.turn(c, !row.isOn(c));
    else c.*row.text = u"*.txt;!\"old copy*\";#.git";
    ASSERT_TRUE(WriteCondition(store.Fresh(), row, c)) << ToUtf8(row.key);
    EXPECT_EQ(ReadConditions(store.Fresh()), c) << ToUtf8(row.key);
    EXPECT_EQ(store.ValueNames(row.section), (std::set<Text>{Text(row.key)})) << ToUtf8(row.key);
  }
  test::TestStore store;
  SearchConditions all = DefaultConditions();
  for (const ConditionRow& row : ConditionTable())
    if (row.type == ConditionType::Flag) row.turn(all, !row.isOn(all));
  all.mask = u"*.c";
  ASSERT_TRUE(WriteConditionFlags(store.Fresh(), all));
  SearchConditions flagsOnly = all;
  flagsOnly.mask.clear();  // the flags' writer leaves the texts alone
  EXPECT_EQ(ReadConditions(store.Fresh()), flagsOnly);
}

// Today's stored values, as the chooser, the settings dialog and the searches wrote them.
TEST(ConditionsStore, StoredValuesReadAsBefore) {
  struct Row {
    const char* name;
    TextView section, key;
    const char16_t* stored;  // nullptr: a value that is no string
    SearchConditions want;
  };
  auto with = [](auto change) {
    SearchConditions c = DefaultConditions();
    change(c);
    return c;
  };
  const SearchConditions none = DefaultConditions();
  const Row rows[] = {
      {"case exactly", u"REC", u"O-o", u"1", with([](auto& c) { c.options.caseMode = 1; })},
      {"case regardless", u"REC", u"O-o", u"0", none},
      {"case 2 is regardless", u"REC", u"O-o", u"2", none},
      {"case with blanks", u"REC", u"O-o", u" 1 ", with([](auto& c) { c.options.caseMode = 1; })},
      {"case no number", u"REC", u"O-o", u"yes", none},
      {"case no string", u"REC", u"O-o", nullptr, none},
      {"binary left out", u"REC", u"SkipBinary", u"1", with([](auto& c) { c.options.skipBinary = true; })},
      {"binary 2", u"REC", u"SkipBinary", u"2", none},
      {"binary in the wrong section", u"Settings", u"SkipBinary", u"1", none},
      {"width and kana", u"Settings", u"FoldWidthKana", u"1", with([](auto& c) { c.options.foldWidthKana = true; })},
      {"width and kana -1", u"Settings", u"FoldWidthKana", u"-1", none},
      {"width and kana in the wrong section", u"REC", u"FoldWidthKana", u"1", none},
      {"whole words", u"REC", u"Word", u"1", with([](auto& c) { c.options.wholeWord = true; })},
      {"regular expression", u"REC", u"Regex", u"1", with([](auto& c) { c.options.regex = true; })},
      {"mask", u"REC", u"Mask", u"*.c;#obj", with([](auto& c) { c.mask = u"*.c;#obj"; })},
      {"mask no string", u"REC", u"Mask", nullptr, none},
  };
  for (const Row& row : rows) {
    test::TestStore store;
    if (row.stored) {
      ASSERT_TRUE(store.Fresh().Set(row.section, row.key, row.stored)) << row.name;
    } else {
      const DWORD number = 1;
      store.WriteRaw(row.section, row.key, REG_DWORD, &number, sizeof number);
    }
    EXPECT_EQ(ReadConditions(store.Fresh()), row.want) << row.name;
  }
}

TEST(ConditionsStore, MaskHistoryOfTen) {
  test::TestStore store;
  std::vector<Text> history;
  for (int i = 0; i < 12; ++i) history = MaskHistoryWith(history, u"*." + DecimalText(i));
  history = MaskHistoryWith(history, u"*.5");
  ASSERT_TRUE(WriteMaskHistory(store.Fresh(), history));
  const std::vector<Text> read = ReadMaskHistory(store.Fresh());
  EXPECT_EQ(read, (std::vector<Text>{u"*.5", u"*.11", u"*.10", u"*.9", u"*.8", u"*.7", u"*.6", u"*.4", u"*.3",
                                     u"*.2"}));
  EXPECT_EQ(store.Fresh().Get(kMaskHistorySection, u"0"), u"*.5");
  EXPECT_EQ(store.Fresh().Get(kMaskHistorySection, u"9"), u"*.2");
}

}  // namespace
}  // namespace pd::search::conditions
