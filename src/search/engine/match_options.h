#pragma once
// How a search text is compared with the text of a line: one value, carried from the
// request to the matcher and its plans, so that a new way of comparing is added in one
// place.
namespace pd::search::engine {

struct MatchOptions {
  int caseMode = 1;  // CaseMode: 0 regardless of case, 1 exactly, any other value finds nothing

  bool IgnoresCase() const { return caseMode == 0; }
  bool Exact() const { return caseMode == 1; }
  bool FindsNothing() const { return !IgnoresCase() && !Exact(); }
};

}  // namespace pd::search::engine
