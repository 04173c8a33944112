#pragma once
#include "search/line_matcher.h"

namespace pd {

// The program-wide stop flag of the running search (search::kAbort: stop; 0: go on).
// Workers of a search read it, so it is atomic.
inline search::AbortFlag AbortSearch{0};

}  // namespace pd
