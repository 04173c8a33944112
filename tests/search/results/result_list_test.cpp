/*
 * Checks that the stored hits come back as the exact entry texts, in the order they were added,
 * within a memory limit and up to a bound on their number. Hits go in as one batch per call under
 * a path and are read back by index; the expected text comes from ResultEntry, given the same
 * values.
 */
#include "search/results/result_list.h"

#include <gtest/gtest.h>

#include <string>

#include "search/results/result_entry.h"

namespace pd::search::results {
namespace {

using engine::HitBatch;

struct Hit {
  std::uint64_t line, column;
  Text text;
};

HitBatch Batch(std::initializer_list<Hit> hits) {
  HitBatch b;
  for (const Hit& h : hits) b.Add(h.line, h.column, h.text);
  return b;
}

TEST(ResultList, GivesBackEveryEntryTextExactly) {
  using namespace std::literals;
  struct Row {
    const char* label;
    Text path;
    Hit hit;
  };
  const Row rows[] = {
      {"ASCII", u"C:\\a.txt", {12, 2, u"xyz"}},
      {"kana and kanji in path and line", u"C:\\日本\\ｶﾅ.txt", {1, 3, u"日本abc"}},
      {"Latin-1 units stay one byte and come back", u"C:\\café.txt", {2, 1, u"\u00e9\u00ff"}},
      {"surrogate pair", u"C:\\x.txt", {3, 1, u"a\U0001F600b"}},
      {"unpaired surrogates in the path and the line", u"C:\\a\xD800" u"b\xDC01.txt",
       {4, 1, u"q\xDFFFq"}},
      {"NUL in the line", u"C:\\n.txt", {5, 2, u"a\0b"s}},
      {"empty line text", u"C:\\e.txt", {6, 1, u""}},
      {"huge numbers", u"C:\\h.txt", {1ull << 40, (1ull << 33) + 7, u"h"}},
  };
  ResultList list;
  // All rows share one list, so texts of different character widths lie side by side and must not
  // disturb each other.
  for (const Row& row : rows) list.Add(row.path, Batch({row.hit}));
  ASSERT_EQ(list.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].label);
    const Row& row = rows[i];
    EXPECT_EQ(list.At(i), ResultEntry(row.path, row.hit.line, row.hit.column, row.hit.text));
  }
  // An index past the end gives empty text, and after Clear even index 0 is past the end.
  EXPECT_EQ(list.At(std::size(rows)), u"");
  list.Clear();
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(list.At(0), u"");
}

TEST(ResultList, KeepsOrderAcrossLinesBatchesFilesAndBlocks) {
  ResultList list;
  std::vector<Text> want;
  // This character doesn't fit in one byte, so one copy takes 32 KB as UTF-16.
  Text big(16384, u'あ');  // many of these take several blocks
  for (int file = 0; file < 3; ++file) {
    Text path = u"F" + FromUtf8(std::to_string(file));
    for (int batch = 0; batch < 40; ++batch) {
      HitBatch b;
      for (std::uint64_t line = 1; line <= 3; ++line) {
        Text text = line == 2 ? big : Text(u"line ") + FromUtf8(std::to_string(line));
        // Two hits on the same line carry the same text, and each must still come back as an entry
        // of its own.
        for (std::uint64_t column : {1u, 4u}) {
          // The factor 10 keeps line numbers distinct between batches: batch 0 has 1 to 3, batch 1
          // has 11 to 13.
          b.Add(line + 10 * batch, column, text);
          want.push_back(ResultEntry(path, line + 10 * batch, column, text));
        }
      }
      list.Add(path, b);
    }
  }
  ASSERT_EQ(list.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    // Stops at the first difference, since one misplaced entry would shift those after it and
    // flood the log.
    if (list.At(i) != want[i]) {
      ADD_FAILURE() << "entry " << i;
      break;
    }
  }
}

TEST(ResultList, AMillionHitsStaySmall) {
  struct Row {
    const char* label;
    bool oneLongLine;
    std::size_t limitMb;
  };
  // Many hits on one long line keep one copy of it; a million hits on lines of their own
  // (the shape of a large code search) cost their line texts and a few bytes each.
  const Row rows[] = {{"one long line", true, 16}, {"a line each", false, 100}};
  // A copy of the long line for each hit would take about 16 GB at a byte a unit. The short line
  // has 45 units, so a million of them take about 43 MB at a byte each.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ResultList list;
    const Text longLine(16384, u'x');
    const Text shortLine = u"    return value_of_something(needle, other);";
    for (int file = 0; file < 100; ++file) {
      HitBatch b;
      for (std::uint64_t i = 0; i < 10000; ++i) {
        if (row.oneLongLine)
          b.Add(1, 1 + i, longLine);
        else
          b.Add(1 + i, 17, shortLine);
      }
      list.Add(u"C:\\src\\project\\module\\file" + FromUtf8(std::to_string(file)) + u".cpp", b);
    }
    ASSERT_EQ(list.size(), 1000000u);
    std::size_t mb = list.Bytes() >> 20;
    std::printf("[ResultList] a million hits, %s: %zu MB\n", row.label, mb);
    EXPECT_LT(mb, row.limitMb);
  }
}

TEST(ResultList, TakesNoBatchPastItsBound) {
  ResultList list;
  EXPECT_EQ(list.Bound(), ResultList::kMostEntries);
  list.SetBound(5);
  HitBatch three;
  for (std::uint64_t n = 1; n <= 3; ++n) three.Add(n, 1, u"x");
  EXPECT_TRUE(list.Add(u"a", three));
  // A refused batch must leave the list as it was, so the size stays 3.
  EXPECT_FALSE(list.Add(u"b", three));  // 6 > 5: none of it
  EXPECT_EQ(list.size(), 3u);
  HitBatch two;
  two.Add(1, 1, u"y");
  two.Add(1, 2, u"y");
  EXPECT_TRUE(list.Add(u"c", two));  // exactly the bound
  EXPECT_EQ(list.size(), 5u);
  // The last entry belongs to the third path, so nothing of the refused one was kept.
  EXPECT_EQ(list.PathAt(4), u"c");
}

}  // namespace
}  // namespace pd::search::results
