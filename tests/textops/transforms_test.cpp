#include "textops/transforms.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/text.h"

namespace pd {
namespace {

struct Case {
  const char* name;
  std::function<Text(TextView)> op;
  Text input;
  Text expected;
};

const auto removeTab = [](TextView t) { return RemoveChar(t, u'\t'); };
const auto collapseSpace = [](TextView t) { return CollapseRuns(t, u' '); };
const auto quote = [](TextView t) { return QuoteLines(t, u">"); };

TEST(Transforms, Table) {
  const Case cases[] = {
      {"RemoveChar tabs", removeTab, u"a\tb\t\tc", u"abc"},
      {"RemoveChar without ch", removeTab, u"abc", u"abc"},
      {"RemoveChar empty", removeTab, u"", u""},
      {"RemoveChar keeps look-alikes", [](TextView t) { return RemoveChar(t, u' '); },
       u"a \u3000b", u"a\u3000b"},
      {"CollapseRuns inner run", collapseSpace, u"a   b", u"a b"},
      {"CollapseRuns runs at both ends", collapseSpace, u"  a  ", u" a "},
      {"CollapseRuns all ch", collapseSpace, u"    ", u" "},
      {"CollapseRuns single ch stays", collapseSpace, u"a b", u"a b"},
      {"CollapseRuns empty", collapseSpace, u"", u""},
      {"CollapseRuns last char is ch", collapseSpace, u"ab ", u"ab "},
      {"CollapseRuns NUL in text", collapseSpace, Text(u"a\0\0b  ", 6), Text(u"a\0\0b ", 5)},
      {"entry 5 mixed", CollapseSpacesAndRemoveTabs, u"a\u3000\u3000b  c\td", u"a\u3000b cd"},
      {"entry 5 spaces meeting after tab removal stay two", CollapseSpacesAndRemoveTabs,
       u"a \t b", u"a  b"},
      {"entry 5 space and ideographic space differ", CollapseSpacesAndRemoveTabs, u"a \u3000 b",
       u"a \u3000 b"},
      {"entry 5 tabs only", CollapseSpacesAndRemoveTabs, u"\t\t", u""},
      {"entry 6 CR LF", RemoveLineBreaks, u"ab\r\ncd\r\n", u"abcd"},
      {"entry 6 lone LF and CR", RemoveLineBreaks, u"ab\ncd\ref", u"abcdef"},
      {"entry 6 breaks only", RemoveLineBreaks, u"\r\n\n\r", u""},
      {"entry 8 one line", QuoteWithMark, u"abc", u">abc"},
      {"entry 8 one letter", QuoteWithMark, u"a", u">a"},
      {"entry 8 two lines", QuoteWithMark, u"ab\r\ncd", u">ab\r\n>cd"},
      {"entry 8 trailing break gets a mark", QuoteWithMark, u"ab\r\n", u">ab\r\n>"},
      {"entry 8 breaks only", QuoteWithMark, u"\r\n\r\n", u">\r\n>\r\n>"},
      {"entry 8 lone LF and CR unmarked", QuoteWithMark, u"ab\ncd\ref", u">ab\ncd\ref"},
      {"entry 8 CR CR LF", QuoteWithMark, u"ab\r\r\ncd", u">ab\r\r\n>cd"},
      {"entry 8 Japanese", QuoteWithMark, u"日本\r\n語", u">日本\r\n>語"},
      {"QuoteLines empty", quote, u"", u">"},
      {"QuoteLines inserts only the mark's first character",
       [](TextView t) { return QuoteLines(t, u"> "); }, u"a\r\nb", u"> a\r\n>b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToUtf8(c.op(c.input)), ToUtf8(c.expected));
  }
}

}  // namespace
}  // namespace pd
