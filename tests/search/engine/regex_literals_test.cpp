// The literals a regular expression's every match contains: what the byte search may
// look for, never a literal that some match lacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "search/engine/regex_literals.h"

namespace pd::search::engine::test {
namespace {

TEST(RegexLiterals, TakesWhatEveryMatchContains) {
  struct Case {
    const char* pattern;  // UTF-8
    std::vector<const char*> want;  // sorted; empty: every line is matched
  };
  const Case cases[] = {
      {"mutex_lock", {"mutex_lock"}},
      {"mutex_(lock|unlock)\\(", {"mutex_lock(", "mutex_unlock("}},
      {"[a-z_]+_unlock\\(", {"_unlock("}},
      {"\\b[A-Z]{3,}_[0-9]+\\b", {"_"}},
      {"(ファイル|スレッド)\\S*", {"スレッド", "ファイル"}},
      {"^\\s*#include\\s+<(\\w+)>", {"#include"}},
      {"foo.*bar", {"foo"}},  // one of the two, equally long: the first
      {"ab+c", {"ab"}},
      {"(abc)?def", {"def"}},
      {"x*", {}},
      {".", {}},
      {"[0-9]+", {}},
      {"a|b.", {"a", "b"}},
      {"a|.b?", {}},  // the second branch guarantees nothing
      {"(?:lock|unlock)_irq", {"lock_irq", "unlock_irq"}},
      {"(?<name>err)or", {"error"}},
      {"a\\.b", {"a.b"}},
      {"\\x41\\x{3042}", {"Aあ"}},
      {"colou?r", {"colo"}},
      {"(?=abc)abcd", {"abcd"}},
      {"ab{2}c", {"abbc"}},
      {"ab{2,4}c", {"abb"}},  // "bbc" as long
      {"a{,3}b", {"a{,3}b"}},  // not a quantifier: literal braces
      {"(a|b)(c|d)", {"ac", "ad", "bc", "bd"}},
      // Not read here: every line is matched.
      {"(a)\\1", {}},
      {"(?i)abc", {}},
      {"\\Qa.b\\E", {}},
      {"(*UTF)abc", {}},
      {"(unclosed", {}},
      {"*a", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::string> got;
    for (const Text& t : RequiredLiterals(FromUtf8(c.pattern))) got.push_back(ToUtf8(t));
    std::vector<std::string> want(c.want.begin(), c.want.end());
    EXPECT_EQ(got, want);
  }
}

}  // namespace
}  // namespace pd::search::engine::test
