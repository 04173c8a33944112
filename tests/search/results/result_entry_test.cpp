// The results-list entry: its text and the path read back from it.
#include <gtest/gtest.h>

#include "search/engine/matcher_helpers.h"
#include "search/results/result_entry.h"

namespace pd::search::results::test {
namespace {

using engine::test::ParseResultEntry;
using engine::test::ParsedEntry;
using engine::test::HitPath;

TEST(ResultEntry, FormatsAndParsesBack) {
  // The arguments go path, line, column, line text, the order in which they appear in the entry.
  Text e = ResultEntry(u"C:\\doc\\a.txt", 12, 2, u"xyz");
  EXPECT_EQ(e, u"C:\\doc\\a.txt //(12):{2}xyz");
  ParsedEntry p;
  ASSERT_TRUE(ParseResultEntry(e, p));
  EXPECT_EQ(p.path, u"C:\\doc\\a.txt");
  EXPECT_EQ(p.line, 12u);
  EXPECT_EQ(p.column, 2u);
  EXPECT_EQ(p.lineText, u"xyz");
  EXPECT_FALSE(ParseResultEntry(u"no entry here", p));
}

TEST(ResultEntry, BytesAndUnitsAreWrittenAlikeAndMeasured) {
  std::string bytes;
  // The line number needs more than 32 bits, column 0 is written as it stands, and the brace in
  // the text is not escaped.
  AppendResultEntry(bytes, std::string_view("/src/a b.c"), 1234567890123ull, 0, std::string_view("x}y"));
  EXPECT_EQ(bytes, "/src/a b.c //(1234567890123):{0}x}y");
  const Text units = ResultEntry(u"/src/a b.c", 1234567890123ull, 0, u"x}y");
  EXPECT_EQ(ToUtf8(units), bytes);
  // Path 10, line digits 13, column digit 1 and text 3, plus 8 for the fixed marks and the blank,
  // make 35 units.
  EXPECT_EQ(ResultEntryUnits(10, 1234567890123ull, 0, 3), units.size());
}

TEST(HitPath, Table) {
  struct Case {
    const char* name;
    Text entry;
    // No value means that no path could be read, which differs from an empty path. The cut falls
    // one unit before the first //, where the blank normally stands: "x//" leaves an empty path,
    // and "C:\a//b.txt" loses its "a" too.
    std::optional<Text> path;
  };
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

}  // namespace
}  // namespace pd::search::results::test
