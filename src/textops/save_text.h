#pragma once
// What the save command writes for a text.
#include <string>

#include "common/text.h"

namespace pd {

// The file content for the text: exactly its code-page bytes when the code page holds
// every character of it (no mark, no line end added); otherwise, so that nothing is lost,
// UTF-8 after a byte-order mark (EF BB BF).
std::string SaveFileBytes(TextView text);

}  // namespace pd
