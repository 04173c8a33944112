#include "common/wildcard.h"

namespace pd {

namespace {

char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? c - (u'a' - u'A') : c; }

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The units of the character at n: 2 for a surrogate pair.
std::size_t CharUnits(TextView s, std::size_t n) {
  return n + 1 < s.size() && IsHigh(s[n]) && IsLow(s[n + 1]) ? 2 : 1;
}

// same(p, n): the pattern's unit p stands for the name's unit n.
template <class Same>
bool Match(TextView name, TextView pattern, Same same) {
  // Greedy match with one backtrack point: linear in practice, never recursive. A star
  // gives up whole characters, so "?" never starts inside a surrogate pair.
  std::size_t n = 0, p = 0, starP = TextView::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && pattern[p] == u'?') {
      ++p;
      n += CharUnits(name, n);
    } else if (p < pattern.size() && same(pattern[p], name[n])) {
      ++p;
      ++n;
    } else if (starP != TextView::npos) {
      p = starP + 1;
      starN += CharUnits(name, starN);
      n = starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesWildcard(TextView name, TextView pattern) {
  return Match(name, pattern, [](char16_t p, char16_t n) { return FoldAscii(p) == FoldAscii(n); });
}

bool MatchesFoldedWildcard(TextView name, TextView foldedPattern, const char16_t* upper) {
  return Match(name, foldedPattern, [upper](char16_t p, char16_t n) { return p == upper[n]; });
}

}  // namespace pd
