#pragma once
// The program-wide stop flag of a search: -1 (kAbort) means the running search is to
// stop. Scanning threads read it while the user-interface thread sets it, so it is atomic.
#include <atomic>
#include <cstdint>

namespace pd::search::engine {

using AbortFlag = std::atomic<std::int32_t>;
constexpr std::int32_t kAbort = -1;

}  // namespace pd::search::engine
