#include "search/results/result_list.h"

#include <gtest/gtest.h>

#include <string>

namespace pd::search::results {
namespace {

TEST(ResultList, KeepsEntriesInOrderAcrossBlocks) {
  ResultList list;
  Text big(300000, u'あ');  // several blocks' worth in few entries
  for (int i = 0; i < 20; ++i) list.Add(i % 5 ? Text(u"e") + FromUtf8(std::to_string(i)) : big);
  ASSERT_EQ(list.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list.At(i), i % 5 ? Text(u"e") + FromUtf8(std::to_string(i)) : big);
  }
  EXPECT_EQ(list.At(20), u"");
  list.Clear();
  EXPECT_EQ(list.size(), 0u);
}

}  // namespace
}  // namespace pd::search::results
