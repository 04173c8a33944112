#pragma once
// How a search text is compared with the text of a line, and which files take part: one
// value, carried from the request to the matcher and its plans, so that a new way of
// comparing is added in one place.
namespace pd::search::engine {

struct MatchOptions {
  int caseMode = 1;  // CaseMode: 0 regardless of case, 1 exactly, any other value finds nothing
  // Binary files (a NUL in their first bytes, and no UTF-16 reading) give no hits; else
  // they are searched as text like any other file.
  bool skipBinary = false;
  // Width and kana found as one: full-width ASCII with ASCII, the ideographic space with
  // the space, half-width katakana (a letter with its voicing mark as one) and hiragana
  // with full-width katakana. Voiced and unvoiced, small and large kana stay apart; the
  // case choice applies on top.
  bool foldWidthKana = false;
  // Whole words: a hit counts only where it continues no word on either side (see
  // word_kind.h), checked on the decoded characters beside it.
  bool wholeWord = false;
  // The text is a regular expression (PCRE2, matched on each decoded line; see
  // regex_matcher.h); its hits are the matches from left to right, not overlapping.
  bool regex = false;

  bool IgnoresCase() const { return caseMode == 0; }
  bool Exact() const { return caseMode == 1; }
  bool FindsNothing() const { return !IgnoresCase() && !Exact(); }
};

}  // namespace pd::search::engine
