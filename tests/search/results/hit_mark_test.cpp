#include "search/results/hit_mark.h"

#include <gtest/gtest.h>

#include <cctype>

#include "search/results/result_entry.h"
#include "search/results/result_list.h"
#include "search/results/result_texts.h"

namespace pd::search::results {
namespace {

using engine::HitBatch;

TEST(HitMarkRange, CoversTheHitInsideTheLineText) {
  struct Row {
    const char* label;
    std::size_t lineStart, lineLength;
    std::uint64_t column;
    std::size_t hitLength;
    TextRange want;
  };
  const Row rows[] = {
      {"at the line's start", 10, 20, 1, 3, {10, 13}},
      {"inside the line", 10, 20, 5, 3, {14, 17}},
      {"ending the line", 10, 20, 18, 3, {27, 30}},
      {"a line cut inside the hit", 10, 20, 19, 5, {28, 30}},
      {"a line cut before the hit", 10, 20, 21, 3, {}},
      {"far past a cut line", 10, 20, 1ull << 40, 3, {}},
      {"no length: nothing marked", 10, 20, 5, 0, {}},
      {"column 0 is no column", 10, 20, 0, 3, {}},
      {"an empty line", 10, 0, 1, 3, {}},
      {"the whole line", 4, 6, 1, 6, {4, 10}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TextRange got = HitMarkRange(row.lineStart, row.lineLength, row.column, row.hitLength);
    EXPECT_EQ(got.begin, row.want.begin);
    EXPECT_EQ(got.end, row.want.end);
    EXPECT_EQ(got.empty(), row.want.empty());
  }
}

// The marked units of an entry are the hit's own units of its line text.
TEST(ResultListMarks, MarkTheHitInTheEntryTextFromItsRecord) {
  struct Row {
    const char* label;
    Text path;
    std::uint64_t line, column;
    Text text;
    std::size_t hitLength;
    Text marked;  // what the mark covers
  };
  const Row rows[] = {
      {"ASCII", u"C:\\a.txt", 3, 5, u"say needle here", 6, u"needle"},
      {"double-byte path and line before the hit", u"C:\\日本語\\メモ.txt", 12, 4,
       u"全角でneedleを", 6, u"needle"},
      {"regardless of case: the matched units, not the search text", u"C:\\x.txt", 1, 7,
       u"hello HeLLo", 5, u"HeLLo"},
      {"the search text also in the path: the hit's column decides", u"C:\\needle\\n.txt", 2, 9,
       u"needle, needle", 6, u"needle"},
      {"many digits in line and column", u"p", 1234567, 101, Text(100, u'x') + u"HIT", 3, u"HIT"},
      {"a surrogate pair is two units", u"p", 1, 3, u"\U0001F600ab", 2, u"ab"},
      {"a line cut inside the hit", u"p", 1, 3, u"abcd", 5, u"cd"},
  };
  ResultList list;
  for (const Row& row : rows) {
    list.SetHitLength(row.hitLength);
    HitBatch batch;
    batch.Add(row.line, row.column, row.text);
    list.Add(row.path, batch);
  }
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].label);
    TextRange mark;
    Text entry = list.At(i, mark);
    EXPECT_EQ(entry, list.At(i));
    ASSERT_LE(mark.end, entry.size());
    EXPECT_EQ(entry.substr(mark.begin, mark.end - mark.begin), rows[i].marked);
    // It stands in the line text, the entry's last part.
    EXPECT_GE(mark.begin, entry.size() - rows[i].text.size());
  }
  TextRange past{1, 2};
  EXPECT_EQ(list.At(std::size(rows), past), u"");
  EXPECT_TRUE(past.empty());
}

TEST(ResultListMarks, EachHitKeepsTheLengthOfItsRunAcrossClear) {
  ResultList list;
  auto add = [&](std::uint64_t column) {
    HitBatch b;
    b.Add(1, column, u"abcdefgh");
    list.Add(u"p", b);
  };
  auto marked = [&](std::size_t i) {
    TextRange m;
    Text e = list.At(i, m);
    return e.substr(m.begin, m.end - m.begin);
  };
  add(1);  // no length set: nothing marked
  list.SetHitLength(2);
  add(2);
  add(3);
  list.SetHitLength(4);
  add(1);
  EXPECT_EQ(marked(0), u"");
  EXPECT_EQ(marked(1), u"bc");
  EXPECT_EQ(marked(2), u"cd");
  EXPECT_EQ(marked(3), u"abcd");
  list.Clear();
  add(5);  // the run goes on into a list made again
  EXPECT_EQ(marked(0), u"efgh");
}

// Hits found with width and kana as one come with their own lengths, which may change from
// hit to hit of one line; a hit without one takes the run's.
TEST(ResultListMarks, AHitWithItsOwnLengthIsMarkedByIt) {
  ResultList list;
  list.SetHitLength(2);  // ガイ
  HitBatch b;
  const Text line = u"ｶﾞｲ ガイ ｶﾞｲ";
  b.Add(1, 1, line, 3);
  b.Add(1, 5, line, 2);
  b.Add(1, 8, line, 3);
  b.Add(1, 8, line);  // no length of its own
  list.Add(u"p", b);
  const Text want[] = {u"ｶﾞｲ", u"ガイ", u"ｶﾞｲ", u"ｶﾞ"};
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    TextRange m;
    Text e = list.At(i, m);
    EXPECT_EQ(e.substr(m.begin, m.end - m.begin), want[i]);
  }
}

bool SameIgnoringAsciiCase(TextView a, TextView b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char16_t c) { return c < 0x80 ? static_cast<char16_t>(std::tolower(c)) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

TEST(ResultListFind, FindsTheFirstEntryFromTheStartWhoseFileNameBeginsWithThePrefix) {
  ResultList list;
  // a.txt: entries 0-2, b.txt: 3-4, B2.txt: 5, z.txt: 6, a.txt again: 7; every one in a
  // folder of the run, as a run lists them.
  const Text run = u"C:\\run\\";
  for (auto [name, count] : {std::pair<Text, int>{u"a.txt", 3}, {u"b.txt", 2}, {u"B2.txt", 1},
                             {u"a.txt", 1}}) {
    HitBatch b;
    for (int i = 1; i <= count; ++i) b.Add(static_cast<std::uint64_t>(i), 1, u"line");
    list.Add(run + name, b);
    HitBatch other;  // a file between, so a.txt comes again as a file of its own
    if (name == Text(u"B2.txt")) {
      other.Add(9, 2, u"zz");
      list.Add(run + u"sub\\z.txt", other);
    }
  }
  ASSERT_EQ(list.size(), 8u);
  struct Row {
    const char* label;
    Text prefix;
    std::size_t start;
    bool wrap;
    std::size_t want;
  };
  const std::size_t npos = ResultList::npos;
  const Row rows[] = {
      {"from the start", u"a", 0, true, 0},
      {"inside a file", u"a", 1, true, 1},
      {"the next file", u"b", 0, true, 3},
      {"any case", u"B", 0, true, 3},
      {"longer prefix", u"b2", 0, true, 5},
      {"going round", u"b", 6, true, 3},
      {"not going round", u"b", 6, false, npos},
      {"the same path later", u"a", 3, true, 7},
      {"a start past the end goes round", u"z", 8, true, 6},
      {"past the name: the rest of the entry text", u"b.txt //(2)", 0, true, 4},
      {"past the name, from inside the file", u"a.txt //(3):{1}L", 0, true, 2},
      {"no such entry", u"q", 0, true, npos},
      {"the folder the entries share is not what is typed", u"C:\\run", 0, true, npos},
      {"a name in a subfolder", u"z", 0, true, 6},
      {"longer than every entry", u"a.txt //(1):{1}line and more", 0, true, npos},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(list.FindPrefix(row.prefix, row.start, row.wrap, SameIgnoringAsciiCase), row.want);
  }
  EXPECT_EQ(ResultList().FindPrefix(u"a", 0, true, SameIgnoringAsciiCase), npos);
}

TEST(ResultTexts, PathLinesAreEachFileOnceInListOrder) {
  ResultList list;
  for (const char16_t* path : {u"C:\\b.txt", u"C:\\日本\\a.txt", u"C:\\b.txt"}) {
    HitBatch b;
    b.Add(1, 1, u"x");
    b.Add(2, 1, u"y");
    list.Add(path, b);
  }
  struct Row {
    const char* label;
    std::vector<std::size_t> entries;
    Text want;
  };
  const Row rows[] = {
      {"one entry", {2}, u"C:\\日本\\a.txt\r\n"},
      {"two hits of one file", {0, 1}, u"C:\\b.txt\r\n"},
      {"every entry", {0, 1, 2, 3, 4, 5}, u"C:\\b.txt\r\nC:\\日本\\a.txt\r\n"},
      {"the order given", {3, 0}, u"C:\\日本\\a.txt\r\nC:\\b.txt\r\n"},
      {"past the end is left out", {9, 4}, u"C:\\b.txt\r\n"},
      {"none", {}, u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(PathLines(list, row.entries), row.want);
  }
}

// The whole results file the list writes, in one string.
std::string ResultsFileBytes(const ResultList& list, std::size_t count = ResultList::npos) {
  std::string out;
  WriteResultsFile(list, count, [&](std::string_view bytes) {
    out.append(bytes);
    return true;
  });
  return out;
}

TEST(ResultTexts, AResultsFileIsUtf8WithBomAndCrLfAfterEachEntry) {
  ResultList list;
  EXPECT_EQ(ResultsFileBytes(list), "\xEF\xBB\xBF");
  HitBatch b;
  b.Add(1, 2, u"a日本");
  b.Add(3, 1, u"\U0001F600x\xD800");
  list.Add(u"C:\\メモ.txt", b);
  EXPECT_EQ(ResultsFileBytes(list),
            "\xEF\xBB\xBF"
            "C:\\\xE3\x83\xA1\xE3\x83\xA2.txt //(1):{2}a\xE6\x97\xA5\xE6\x9C\xAC\r\n"
            "C:\\\xE3\x83\xA1\xE3\x83\xA2.txt //(3):{1}\xF0\x9F\x98\x80x\xEF\xBF\xBD\r\n");
  // A save writes the list as it was when the user chose to save: the first entries only.
  EXPECT_EQ(ResultsFileBytes(list, 1),
            "\xEF\xBB\xBF"
            "C:\\\xE3\x83\xA1\xE3\x83\xA2.txt //(1):{2}a\xE6\x97\xA5\xE6\x9C\xAC\r\n");
}

TEST(ResultTexts, EntryLengthsAndLinesAreMadeWithoutTheWholeText) {
  ResultList list;
  HitBatch b;
  b.Add(1, 1, u"");
  b.Add(9, 10, u"x");
  b.Add(1234567890123ull, 99999, u"日本語の行");
  list.Add(u"C:\\a.txt", b);
  std::vector<std::size_t> all;
  Text joined;
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list.EntryUnits(i), list.At(i).size()) << i;
    all.push_back(i);
    joined += list.At(i) + u"\r\n";
  }
  EXPECT_EQ(list.EntryUnits(list.size()), 0u);
  const std::vector<std::size_t> chosen = {2, 0, 7};  // 7: past the end, left out
  Text lines(EntryLinesUnits(list, chosen), u'?');
  WriteEntryLines(list, chosen, lines.data());
  EXPECT_EQ(lines, list.At(2) + u"\r\n" + list.At(0) + u"\r\n");
  Text everything(EntryLinesUnits(list, all), u'?');
  WriteEntryLines(list, all, everything.data());
  EXPECT_EQ(everything, joined);
}

TEST(ResultTexts, AResultsFileIsWrittenInPiecesAndStopsWhenTheDiskRefuses) {
  ResultList list;
  HitBatch b;
  const Text line(5000, u'z');
  for (std::uint64_t n = 1; n <= 600; ++n) b.Add(n, 1, line);  // some 3 MB
  list.Add(u"C:\\big.txt", b);
  std::string whole;
  std::size_t pieces = 0;
  EXPECT_TRUE(WriteResultsFile(list, ResultList::npos, [&](std::string_view piece) {
    EXPECT_LE(piece.size(), (1u << 20) + 6000);
    whole.append(piece);
    ++pieces;
    return true;
  }));
  EXPECT_EQ(whole, ResultsFileBytes(list));
  EXPECT_GE(pieces, 3u);
  std::size_t tries = 0;
  EXPECT_FALSE(WriteResultsFile(list, ResultList::npos, [&](std::string_view) {
    ++tries;
    return false;
  }));
  EXPECT_EQ(tries, 1u);
}

TEST(ResultTexts, TheCopyQuestionSaysHowMuchInMegabytesRoundedUp) {
  EXPECT_EQ(CopyQuestion(2200, 35262693),
            u"選んだ 2200 件は 68 MB の文字になります。すべてコピーしますか？\r\n\r\n「いいえ」を選ぶと、パスだけをコピーします。");
  EXPECT_EQ(CopyQuestion(1, 1u << 19), u"選んだ 1 件は 1 MB の文字になります。すべてコピーしますか？\r\n\r\n「いいえ」を選ぶと、パスだけをコピーします。");
}

}  // namespace
}  // namespace pd::search::results
