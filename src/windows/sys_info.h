#pragma once
// How the system information tool is named in the registry, and how it is started.
#include "common/text.h"

namespace pd {

// A program to start: the file itself and the command line it gets.
struct ProgramCommand {
  Text path;
  Text commandLine;
  bool operator==(const ProgramCommand&) const = default;
};

// The registry holds the tool's path, blanks and all, or a quoted path followed by
// arguments. Either way the program is named by its path alone, so that a blank in
// "C:\Program Files\..." can never pick another program; an unquoted path is quoted for
// its command line. Empty for an empty or blank command.
ProgramCommand ProgramCommandOf(TextView command);

// The tool in the folder that the second registry place names.
Text SysInfoInFolder(TextView folder);

}  // namespace pd
