#pragma once
// Path texts. The separator rules take the separators a path may use: the first one is
// the one that is added, and a path may already end in any of them. Windows paths use
// "\" (kBackslash); the search walk also takes "/", as Windows itself does.
#include "common/text.h"

namespace pd {

inline constexpr TextView kBackslash = u"\\";

// The path up to and including its last "\"; empty when there is none or the path
// is shorter than two characters.
Text FolderOfPath(TextView path);

// True when the path begins with a drive letter and its colon ("C:").
bool HasDriveLetter(TextView path);

// True when the last character is one of the separators.
bool EndsInSeparator(TextView path, TextView separators = kBackslash);
// The path with a final separator (an empty path gives the separator alone).
Text WithFinalSeparator(TextView path, TextView separators = kBackslash);
// folder, the separator, name; a folder that ends in a separator already (the root of a
// drive, "C:\") gets none added.
Text JoinPath(TextView folder, TextView name, TextView separators = kBackslash);
// The same join made in `path` itself, the folder it holds (its buffer is reused).
void AppendToPath(Text& path, TextView name, TextView separators = kBackslash);
// The root of a full path: "C:\" or "\\server\share\" (with the final separator added
// when the share's name ends the path); empty when it has none.
Text PathRoot(TextView path, TextView separators = kBackslash);
// The path without final separators, except at a root: a drive's or a share's root keeps
// one (the share's root gets one), and a path of separators alone keeps one.
Text WithoutFinalSeparator(TextView path, TextView separators = kBackslash);

}  // namespace pd
