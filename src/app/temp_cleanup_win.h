#pragma once
// The cleaning up of the temporary files earlier runs left behind.
#include "common/text.h"

namespace pd {

// The name pattern of the program's temporary files.
extern Text TempPattern;

// Deletes the files in the temporary folder that match pattern (a folder path ending in
// "\" followed by a wildcard name).
void CleanTempFiles(TextView pattern);
// Deletes the files of folder that match pattern: only files whose own long name matches
// (not an 8.3 alias), never a folder, never through a link. Failures are passed over.
void DeleteMatchingFiles(TextView pattern, TextView folder);

}  // namespace pd
