#pragma once
// File names matched against wildcard patterns.
#include "common/text.h"

namespace pd {

// Whether a file name matches a pattern of "*" (any run) and "?" (one character; a
// surrogate pair is one), ignoring the case of ASCII letters, as file names on Windows do.
bool MatchesWildcard(TextView name, TextView pattern);

// The same match with each unit of the name upper-cased through `upper` (a table of all
// 65536 units) and a pattern upper-cased by it beforehand: the search engine's case rule.
bool MatchesFoldedWildcard(TextView name, TextView foldedPattern, const char16_t* upper);

}  // namespace pd
