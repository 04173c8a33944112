#pragma once
// File names matched against wildcard patterns.
#include "common/text.h"

namespace pd {

// Whether a file name matches a pattern of "*" (any run) and "?" (one character),
// ignoring the case of ASCII letters, as file names on Windows do.
bool MatchesWildcard(TextView name, TextView pattern);

}  // namespace pd
