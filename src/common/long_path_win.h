#pragma once
// Windows layer: the form of a path that the W file functions take at any length and
// whatever its names.
#include <string>

#include "common/text.h"

namespace pd {

// Any path in its "\\?\" ("\\?\UNC\") form, made absolute. Names are kept exactly as they
// are, so "aux", "con.txt" or "name." are the files of those names, never a device or a
// name with its final dot cut; only "." and ".." and doubled separators are resolved, as
// the system would. A path already in that form, or in the "\\.\" form, stays as it is.
std::wstring VerbatimPath(TextView path);

}  // namespace pd
