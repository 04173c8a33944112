#pragma once
#include <optional>

#include "common/text.h"

namespace pd {

// The file path of a results-list entry: everything before the blank in front of its
// first "//". None when the entry holds no "//" or begins with it.
std::optional<Text> HitPath(TextView entry);

}  // namespace pd
