#include <gtest/gtest.h>

#include "common/paths.h"
#include "common/strings.h"

namespace pd {
namespace {

TEST(CutAtNul, Table) {
  struct Case {
    const char* name;
    Text input;
    Text expected;
  };
  const Case cases[] = {
      {"NUL inside", Text(u"abc\0def", 7), u"abc"},
      {"NUL first stays", Text(u"\0abc", 4), Text(u"\0abc", 4)},
      {"NUL second", Text(u"a\0", 2), u"a"},
      {"no NUL", u"abc", u"abc"},
      {"empty", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Text t = c.input;
    CutAtNul(t);
    EXPECT_EQ(t, c.expected);
  }
}

TEST(FolderOfPath, Table) {
  struct Case {
    const char* name;
    Text input;
    Text expected;
  };
  const Case cases[] = {
      {"file in a folder", u"C:\\dir\\file.txt", u"C:\\dir\\"},
      {"file at the root", u"C:\\file.txt", u"C:\\"},
      {"three characters ending in \\", u"C:\\", u"C:\\"},
      {"no backslash", u"file.txt", u""},
      {"lone backslash", u"\\", u""},
      {"empty", u"", u""},
      {"Japanese names", u"C:\\日本\\語.txt", u"C:\\日本\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FolderOfPath(c.input), c.expected);
  }
}

}  // namespace
}  // namespace pd
