#pragma once
// Windows layer: replacing a file's content in one step.
#include <functional>
#include <string_view>

#include "common/text.h"

namespace pd {

// Makes path hold exactly bytes: they go to a new file beside it first, which then takes
// the place of the old one, so a failure never leaves the old file emptied or half
// written. A read-only file or a folder at path is not replaced. False, with nothing left
// behind, when any step fails.
bool ReplaceFileBytes(TextView path, std::string_view bytes);

// The same with bytes that `produce` hands to its `write` piece by piece as it makes them,
// so that they are never all in memory at once. `produce` gives false (as `write` does
// when the disk refuses) to leave the old file as it was.
using ByteWriter = std::function<bool(std::string_view bytes)>;
bool ReplaceFileWith(TextView path, const std::function<bool(const ByteWriter& write)>& produce);

}  // namespace pd
