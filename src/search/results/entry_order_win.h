#pragma once
// The system's own comparison of file names, for the results list's path order.
#include "common/text.h"

namespace pd::search::results {

// Names compared as NTFS compares them: ordinal, regardless of case (CompareStringOrdinal).
int CompareFileNames(TextView a, TextView b);

}  // namespace pd::search::results
