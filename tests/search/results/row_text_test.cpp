#include "search/results/row_text.h"

#include <gtest/gtest.h>

#include "search/results/result_entry.h"

namespace pd::search::results {
namespace {

const Text kPath = u"C:\\d\\f.txt";

// An entry of the hit at `column` (from 1) of the line, `length` units long.
struct Entry {
  Text text;
  std::size_t lineStart;
  TextRange mark;
};
Entry EntryOf(TextView line, std::uint64_t column, std::size_t length) {
  Text text = ResultEntry(kPath, 7, column, line);
  const std::size_t lineStart = text.size() - line.size();
  const TextRange mark = length ? TextRange{lineStart + column - 1, lineStart + column - 1 + length} : TextRange{};
  return {text, lineStart, mark};
}

TEST(RowText, TabsGoToTheNextStopOfTheLine) {
  struct Row {
    const char* label;
    Text line;
    std::uint64_t column;
    std::size_t length;
    Text shownLine;  // the line as the row shows it
    Text marked;     // the shown units the mark covers
  };
  const Row rows[] = {
      {"no tab: the entry as it is", u"say needle", 5, 6, u"say needle", u"needle"},
      {"a tab after one column takes three", u"a\tneedle", 3, 6, u"a   needle", u"needle"},
      {"a tab at a stop takes four", u"abcd\tneedle", 6, 6, u"abcd    needle", u"needle"},
      {"two tabs before the hit", u"\t\tneedle", 3, 6, u"        needle", u"needle"},
      {"a full-width character is two columns", u"日\tneedle", 3, 6, u"日  needle", u"needle"},
      {"a half-width katakana is one column", u"ｱ\tneedle", 3, 6, u"ｱ   needle", u"needle"},
      {"a pair outside the code page is two columns", u"\U0001F600\tneedle", 4, 6, u"\U0001F600  needle",
       u"needle"},
      {"tabs after the hit too", u"needle\tx\ty", 1, 6, u"needle  x   y", u"needle"},
      {"a tab inside the hit stays marked as its spaces", u"ab\tc", 2, 3, u"ab  c", u"b  c"},
      {"no hit marked", u"a\tb", 1, 0, u"a   b", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const Entry entry = EntryOf(row.line, row.column, row.length);
    const RowText shown = ExpandTabs(entry.text, entry.lineStart, entry.mark);
    EXPECT_EQ(ToUtf8(shown.text), ToUtf8(Text(entry.text.substr(0, entry.lineStart)) + row.shownLine));
    ASSERT_LE(shown.mark.end, shown.text.size());
    EXPECT_EQ(ToUtf8(shown.text.substr(shown.mark.begin, shown.mark.end - shown.mark.begin)), ToUtf8(row.marked));
  }
}

// Every unit ten pixels wide.
int TenEach(TextView text) { return static_cast<int>(text.size()) * 10; }

TEST(RowText, AHitPastTheRightEdgeIsBroughtIntoView) {
  const Text x30(30, u'x');
  const Text pairs = [] {
    Text t;
    for (int i = 0; i < 20; ++i) t += u"\U0001F600";
    return t;
  }();
  struct Row {
    const char* label;
    Text line;
    std::uint64_t column;
    std::size_t length;
    int roomPastHead;  // pixels from the head's end to the row's right edge
    Text shownLine;    // what follows the head
  };
  const Row rows[] = {
      {"a hit that fits stays", x30 + u"needle", 31, 6, 1000, x30 + u"needle"},
      {"a hit ending just at the edge stays", x30 + u"needle", 31, 6, 360, x30 + u"needle"},
      {"one pixel short: eight characters before the hit", x30 + u"needle", 31, 6, 359, u"…xxxxxxxxneedle"},
      {"what follows the hit stays, the edge cuts it", x30 + u"needle" + x30, 31, 6, 200,
       u"…xxxxxxxxneedle" + x30},
      {"fewer characters before the hit while it would not fit", x30 + u"needle", 31, 6, 90, u"…xxneedle"},
      {"none before the hit when even that does not fit", x30 + u"needle", 31, 6, -100, u"…needle"},
      {"pairs before the hit are never cut", pairs + u"needle", 41, 6, 250, u"…" + pairs.substr(24) + u"needle"},
      {"a hit near the line's start: nothing to leave out", u"abneedle" + x30, 3, 6, -100, u"abneedle" + x30},
      {"no hit: nothing moves", x30 + u"needle", 31, 0, -100, x30 + u"needle"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const Entry entry = EntryOf(row.line, row.column, row.length);
    const Text head = entry.text.substr(0, entry.lineStart);
    const RowText shown = BringHitIntoView({entry.text, entry.mark}, entry.lineStart,
                                           TenEach(head) + row.roomPastHead, TenEach);
    EXPECT_EQ(ToUtf8(shown.text), ToUtf8(head + row.shownLine));
    if (row.length == 0) {
      EXPECT_TRUE(shown.mark.empty());
      continue;
    }
    ASSERT_LE(shown.mark.end, shown.text.size());
    EXPECT_EQ(ToUtf8(shown.text.substr(shown.mark.begin, shown.mark.end - shown.mark.begin)), "needle");
  }
}

TEST(RowText, TabsLaidOutBeforeTheHitIsBroughtIntoView) {
  // The stops are the whole line's: the kept characters keep the spaces they had.
  const Entry entry = EntryOf(Text(29, u'x') + u"\tab\tneedle", 34, 6);
  const RowText tabs = ExpandTabs(entry.text, entry.lineStart, entry.mark);
  const RowText shown = BringHitIntoView(tabs, entry.lineStart, static_cast<int>(entry.lineStart) * 10 + 300, TenEach);
  EXPECT_EQ(ToUtf8(TextView(shown.text).substr(entry.lineStart)), ToUtf8(u"…x   ab  needle"));
  EXPECT_EQ(ToUtf8(shown.text.substr(shown.mark.begin, shown.mark.end - shown.mark.begin)), "needle");
}

}  // namespace
}  // namespace pd::search::results
