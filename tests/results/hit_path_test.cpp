/*
 * Checks how a path is cut out of a result entry, how an argument is quoted for a command line,
 * and how a result list keeps its entries. The first two run tables of exact inputs and outputs,
 * one trace for each row. The last fills, reads back and clears a single list.
 */
#include "search/hit_path.h"

#include <gtest/gtest.h>

#include "common/command_line.h"
#include "search/result_list.h"

namespace pd {
namespace {

TEST(HitPath, Table) {
  struct Case {
    const char* name;
    Text entry;
    std::optional<Text> path;
  };
  // The path ends one character before the first //, normally at the blank: in C:\a//b.txt the //
  // starts at index 4, so three characters stay.
  const Case cases[] = {
      {"ordinary entry", u"C:\\doc\\a.txt //(12):{2}xyz", u"C:\\doc\\a.txt"},
      {"blanks in the path", u"C:\\My Documents\\memo.txt //(1):{1}x", u"C:\\My Documents\\memo.txt"},
      {"cut at the first //", u"C:\\a//b.txt //(1):{1}x", u"C:\\"},
      {"no //", u"C:\\a.txt (1):{1}", std::nullopt},
      {"// at the very start", u"//(1):{1}", std::nullopt},
      {"empty entry", u"", std::nullopt},
      {"// second: empty path", u"x//", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HitPath(c.entry), c.path);
  }
}

TEST(QuoteArgument, Table) {
  struct Case {
    Text arg;
    Text quoted;
  };
  // Backslashes double only in front of a quote, be it part of the argument or the closing one. A
  // quote forces quoting even without blanks.
  const Case cases[] = {
      {u"C:\\a.txt", u"C:\\a.txt"},
      {u"C:\\My Documents\\memo.txt", u"\"C:\\My Documents\\memo.txt\""},
      {u"C:\\My Documents\\", u"\"C:\\My Documents\\\\\""},
      {u"C:\\a\"b", u"\"C:\\a\\\"b\""},
      {u"C:\\x\\\"y z", u"\"C:\\x\\\\\\\"y z\""},
      {u"", u"\"\""},
      {u"a,b=c&d^e%f%", u"a,b=c&d^e%f%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.arg));
    EXPECT_EQ(QuoteArgument(c.arg), c.quoted);
  }
}

TEST(ResultList, KeepsEntriesInOrderAcrossBlocks) {
  ResultList list;
  Text big(300000, u'あ');  // several blocks' worth in few entries
  for (int i = 0; i < 20; ++i) list.Add(i % 5 ? Text(u"e") + FromUtf8(std::to_string(i)) : big);
  ASSERT_EQ(list.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list.At(i), i % 5 ? Text(u"e") + FromUtf8(std::to_string(i)) : big);
  }
  // Index 20 is one past the end and gives empty text.
  EXPECT_EQ(list.At(20), u"");
  list.Clear();
  EXPECT_EQ(list.size(), 0u);
}

}  // namespace
}  // namespace pd
