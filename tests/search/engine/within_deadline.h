#pragma once
// Runs a piece of work that waits on other threads with a deadline: a lost wake-up would
// hang, so a thread still waiting past the deadline fails the program at once.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

namespace pd::search::engine {

constexpr auto kDeadline = std::chrono::seconds(120);

inline void WithinDeadline(const char* what, std::function<void()> work) {
  std::packaged_task<void()> task(std::move(work));
  std::future<void> done = task.get_future();
  std::thread runner(std::move(task));
  if (done.wait_for(kDeadline) != std::future_status::ready) {
    std::fprintf(stderr, "still waiting after 120 s: %s (a wake-up was lost)\n", what);
    std::abort();  // the waiting thread can't be joined
  }
  runner.join();
  done.get();
}

}  // namespace pd::search::engine
