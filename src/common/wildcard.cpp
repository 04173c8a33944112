/*
 * Compares a whole name with a pattern from left to right, going back only to the last star met.
 */
#include "common/wildcard.h"

namespace pd {

namespace {
// Letters beyond ASCII must match exactly.
char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? c - (u'a' - u'A') : c; }
}  // namespace

bool MatchesWildcard(TextView name, TextView pattern) {
  // Greedy match with one backtrack point: linear in practice, never recursive.
  std::size_t n = 0, p = 0, starP = TextView::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      // The star is first tried as an empty run.
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == u'?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
      ++p;
      ++n;
    } else if (starP != TextView::npos) {
      // On a mismatch the last star takes one more character and the pattern after it starts
      // again.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace pd
