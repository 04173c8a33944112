#pragma once
// The literals that every match of a regular expression must contain, taken from the
// pattern's text, so that the byte search can pass over the files and lines that hold
// none of them before any line is decoded and matched.
#include <vector>

#include "common/text.h"
#include "search/engine/match_options.h"

namespace pd::search::engine {

// A few alternatives, one of which lies in every match; none when the pattern guarantees
// no literal (a class, a dot or an optional part everywhere), or uses what is not read
// here (back references, inline options, verbs, callouts, conditionals, \Q…\E, \x{…}
// beyond the first plane): then every line is matched. Each alternative is a text of one
// unit at least; they are compared as the search compares its text (case and folding
// as the run's choices say).
std::vector<Text> RequiredLiterals(TextView pattern);

// The literals the byte search may look for with the run's choices: RequiredLiterals,
// but none when case is ignored and a literal holds a letter that Unicode's case folding
// (which the pattern is matched by) pairs with a character the system's upper-case
// mapping leaves apart (k with the Kelvin sign, å with the Ångström sign).
std::vector<Text> RegexFilterLiterals(TextView pattern, const MatchOptions& options);

}  // namespace pd::search::engine
