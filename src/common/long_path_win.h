#pragma once
// Windows layer: the form of a path that the W file functions take at any length.
#include <string>

#include "common/text.h"

namespace pd {

// Paths shorter than MAX_PATH stay as they are; longer ones get the "\\?\" prefix
// ("\\?\UNC\" for a UNC path), made absolute first and with "/" turned into "\".
std::wstring ExtendedPath(TextView path);

}  // namespace pd
