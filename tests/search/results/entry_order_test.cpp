#include "search/results/entry_order.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "search/results/result_texts.h"

namespace pd::search::results {
namespace {

// Ordinal, with ASCII letters regardless of case: what the system's comparison does for
// the names below (their other characters have no case).
int OrdinalIgnoringAsciiCase(TextView a, TextView b) {
  auto upper = [](char16_t u) { return u >= u'a' && u <= u'z' ? static_cast<char16_t>(u - 32) : u; };
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return upper(a[i]) < upper(b[i]) ? -1 : 1;
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

struct Hit {
  Text path;
  std::uint64_t line, column;
};

// Each hit as a batch of its own, in the order given; the hits of one path that follow
// each other make one run of the list, as a search hands a file's hits over.
ResultList ListOf(const std::vector<Hit>& hits) {
  ResultList list;
  for (const Hit& h : hits) {
    engine::HitBatch batch;
    batch.Add(h.line, h.column, u"x");
    list.Add(h.path, batch);
  }
  return list;
}

std::vector<std::string> Shown(const ResultList& list, const EntryView& view) {
  std::vector<std::string> rows;
  for (std::size_t r = 0; r < list.size(); ++r) {
    const ResultList::Place place = list.PlaceAt(view.EntryAt(r));
    rows.push_back(ToUtf8(place.path) + ":" + std::to_string(place.line) + ":" + std::to_string(place.column));
  }
  return rows;
}

TEST(EntryOrder, ThePathOrderSortsFilesThenKeepsLinesAndColumns) {
  struct Row {
    const char* label;
    std::vector<Hit> hits;           // in the search's order
    std::vector<std::string> shown;  // path:line:column in path order
  };
  const Row rows[] = {
      {"an empty list", {}, {}},
      {"one file: its order", {{u"C:\\a.txt", 1, 5}, {u"C:\\a.txt", 1, 9}, {u"C:\\a.txt", 3, 1}},
       {"C:\\a.txt:1:5", "C:\\a.txt:1:9", "C:\\a.txt:3:1"}},
      {"case does not count", {{u"C:\\b.txt", 1, 1}, {u"C:\\A.txt", 2, 1}, {u"C:\\a2.txt", 3, 1}},
       {"C:\\A.txt:2:1", "C:\\a2.txt:3:1", "C:\\b.txt:1:1"}},
      {"a folder's files together, before a file its name begins",
       {{u"C:\\x\\a.txt", 1, 1}, {u"C:\\x\\a\\f.txt", 2, 1}, {u"C:\\x\\a-b.txt", 3, 1}, {u"C:\\x\\a\\g.txt", 4, 1}},
       {"C:\\x\\a\\f.txt:2:1", "C:\\x\\a\\g.txt:4:1", "C:\\x\\a-b.txt:3:1", "C:\\x\\a.txt:1:1"}},
      {"a subfolder among a folder's files by its name",
       {{u"C:\\x\\z.txt", 1, 1}, {u"C:\\x\\m\\y.txt", 1, 1}, {u"C:\\x\\b.txt", 1, 1}},
       {"C:\\x\\b.txt:1:1", "C:\\x\\m\\y.txt:1:1", "C:\\x\\z.txt:1:1"}},
      {"double-byte names by their units",
       {{u"C:\\日本\\x.txt", 1, 1}, {u"C:\\メモ\\y.txt", 1, 1}, {u"C:\\abc\\z.txt", 1, 1}, {u"C:\\日本語.txt", 1, 1}},
       {"C:\\abc\\z.txt:1:1", "C:\\メモ\\y.txt:1:1", "C:\\日本\\x.txt:1:1", "C:\\日本語.txt:1:1"}},
      {"a slash separates as a backslash does", {{u"C:/d/b.txt", 1, 1}, {u"C:\\d\\a.txt", 1, 1}},
       {"C:\\d\\a.txt:1:1", "C:/d/b.txt:1:1"}},
      {"a file listed twice: its entries merged by line and column",
       {{u"C:\\b.txt", 5, 1}, {u"C:\\a.txt", 1, 1}, {u"C:\\b.txt", 2, 7}, {u"C:\\b.txt", 2, 3}},
       {"C:\\a.txt:1:1", "C:\\b.txt:2:3", "C:\\b.txt:2:7", "C:\\b.txt:5:1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const ResultList list = ListOf(row.hits);
    EntryView view;
    view.Arrange(list, EntryOrder::Path, OrdinalIgnoringAsciiCase);
    EXPECT_EQ(Shown(list, view), row.shown);
    // Each row's entry, and back.
    for (std::size_t r = 0; r < list.size(); ++r) EXPECT_EQ(view.RowOf(view.EntryAt(r)), r);
    // The search order is the list's own.
    view.Arrange(list, EntryOrder::Search, OrdinalIgnoringAsciiCase);
    EXPECT_TRUE(view.empty());
    for (std::size_t r = 0; r < list.size(); ++r) EXPECT_EQ(view.EntryAt(r), r);
  }
}

TEST(EntryOrder, ARunTellsWhetherItsHitsAscend) {
  ResultList list = ListOf({{u"C:\\a.txt", 2, 1}, {u"C:\\a.txt", 2, 4}, {u"C:\\b.txt", 3, 1},
                            {u"C:\\b.txt", 1, 1}, {u"C:\\c.txt", 4, 8}, {u"C:\\c.txt", 4, 2}});
  const std::vector<ResultList::FileRun> runs = list.FileRuns();
  ASSERT_EQ(runs.size(), 3u);
  const bool inOrder[] = {true, false, false};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[i].first, 2 * i);
    EXPECT_EQ(runs[i].end, 2 * i + 2);
    EXPECT_EQ(runs[i].inOrder, inOrder[i]);
  }
}

TEST(EntryOrder, PathsComparePartByPart) {
  struct Row {
    Text a, b;
    int sign;
  };
  const Row rows[] = {
      {u"C:\\a\\b", u"C:\\A\\B", 0},   {u"C:\\a\\b", u"C:\\a-b", -1}, {u"C:\\a", u"C:\\a\\b", -1},
      {u"C:\\a\\z", u"C:\\ab", -1},    {u"C:\\b", u"C:\\a\\z", 1},    {u"", u"C:\\a", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.a) + " vs " + ToUtf8(row.b));
    const int c = ComparePaths(row.a, row.b, OrdinalIgnoringAsciiCase);
    EXPECT_EQ((c > 0) - (c < 0), row.sign);
    const int back = ComparePaths(row.b, row.a, OrdinalIgnoringAsciiCase);
    EXPECT_EQ((back > 0) - (back < 0), -row.sign);
  }
}

TEST(EntryOrder, TypingFindsAFileInTheRowsShown) {
  const ResultList list =
      ListOf({{u"C:\\z\\beta.txt", 1, 1}, {u"C:\\a\\beta.txt", 2, 1}, {u"C:\\m\\alpha.txt", 3, 1}});
  EntryView view;
  view.Arrange(list, EntryOrder::Path, OrdinalIgnoringAsciiCase);  // a\beta, m\alpha, z\beta
  auto same = [](TextView a, TextView b) { return OrdinalIgnoringAsciiCase(a, b) == 0; };
  struct Row {
    const char* prefix;
    std::size_t start;
    bool wrap;
    std::size_t row;
  };
  const Row rows[] = {
      {"be", 0, false, 0}, {"be", 1, false, 2},       {"AL", 0, false, 1},
      {"al", 2, true, 1},  {"al", 2, false, ResultList::npos},
      // Past the name: the entry's text from the name on.
      {"beta.txt //(1)", 0, false, 2}, {"beta.txt //(9)", 0, true, ResultList::npos},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.prefix);
    const Text prefix(row.prefix, row.prefix + std::char_traits<char>::length(row.prefix));
    EXPECT_EQ(view.FindPrefix(list, prefix, row.start, row.wrap, same), row.row);
  }
}

TEST(EntryOrder, ASaveWritesTheRowsShown) {
  const ResultList list = ListOf({{u"C:\\b.txt", 1, 1}, {u"C:\\a.txt", 2, 1}, {u"C:\\c.txt", 3, 1}});
  EntryView view;
  view.Arrange(list, EntryOrder::Path, OrdinalIgnoringAsciiCase);
  struct Row {
    const char* label;
    std::size_t count;
    std::string lines;
  };
  const Row rows[] = {
      {"every row", 3, "C:\\a.txt //(2):{1}x\r\nC:\\b.txt //(1):{1}x\r\nC:\\c.txt //(3):{1}x\r\n"},
      {"the first rows, as many as there were when the save began", 2,
       "C:\\a.txt //(2):{1}x\r\nC:\\b.txt //(1):{1}x\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::string written;
    ASSERT_TRUE(WriteResultsFile(list, row.count, [&](std::string_view piece) {
      written += piece;
      return true;
    }, view.Rows()));
    EXPECT_EQ(written, "\xEF\xBB\xBF" + row.lines);
  }
}

}  // namespace
}  // namespace pd::search::results
