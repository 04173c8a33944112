#pragma once
// What the launcher gives back to its caller.
#include <cstdint>

namespace pd {

// The shell's answer to "open" made the launcher's result: 1 for failure (the shell's
// error codes are 32 and below), 0 for success.
constexpr int WebvisitResultOf(std::intptr_t shellValue) { return shellValue <= 32 ? 1 : 0; }

}  // namespace pd
