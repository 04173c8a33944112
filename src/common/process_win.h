#pragma once
// Windows layer: starting another program.
#include "common/handle_win.h"
#include "common/text.h"

namespace pd {

// Starts the program file `program` (a full path, so no search can pick another one) with
// the command line `commandLine`, in a normal window that may take the focus, without
// waiting for it. Gives its process handle; an empty one when it could not be started.
UniqueHandle StartProcess(TextView program, TextView commandLine);

}  // namespace pd
