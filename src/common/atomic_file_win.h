#pragma once
// Windows layer: replacing a file's content in one step.
#include <string_view>

#include "common/text.h"

namespace pd {

// Makes path hold exactly bytes: they go to a new file beside it first, which then takes
// the place of the old one, so a failure never leaves the old file emptied or half
// written. A read-only file or a folder at path is not replaced. False, with nothing left
// behind, when any step fails.
bool ReplaceFileBytes(TextView path, std::string_view bytes);

}  // namespace pd
