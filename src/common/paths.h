#pragma once
#include "common/text.h"

namespace pd {

// The path up to and including its last "\"; empty when there is none or the path
// is shorter than two characters.
Text FolderOfPath(TextView path);

}  // namespace pd
