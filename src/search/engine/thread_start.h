#pragma once
// Starts the threads of a search. A system out of threads makes std::thread's constructor
// throw std::system_error; the callers end what they started and report a failed run.
// Tests lower threadStartsLeft to make that happen after a number of starts.
#include <atomic>
#include <cstdint>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

namespace pd::search::engine {

// Starts that may still succeed; once it is used up, every start fails.
inline std::atomic<std::int64_t> threadStartsLeft{std::numeric_limits<std::int64_t>::max()};

template <class F>
std::thread StartThread(F&& body) {
  if (threadStartsLeft.fetch_sub(1) <= 0)
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  return std::thread(std::forward<F>(body));
}

}  // namespace pd::search::engine
