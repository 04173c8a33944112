#pragma once
#include <atomic>
#include <cstdint>

namespace pd {

// -1: the running search is to stop; 0: go on. Workers of a search read it, so it is atomic.
inline std::atomic<std::int32_t> AbortSearch{0};
inline constexpr std::int32_t kAbortRaised = -1;

}  // namespace pd
