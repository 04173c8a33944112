#pragma once
// The stop of the search that runs.
#include "search/engine/abort_flag.h"

namespace pd {

// The program-wide stop flag of the running search (search::engine::kAbort: stop; 0: go on).
// Workers of a search read it, so it is atomic.
inline search::engine::AbortFlag AbortSearch{0};

}  // namespace pd
