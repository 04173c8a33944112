#include "common/command_line.h"

#include <gtest/gtest.h>

namespace pd {
namespace {

TEST(QuoteArgument, Table) {
  struct Case {
    Text arg;
    Text quoted;
  };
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

}  // namespace
}  // namespace pd
