// The bell the search run's threads wait at: no wake-up is lost between a change and a
// sleeper, a ring for all wakes every sleeper, and a waiter whose condition names a stop
// returns once the stop is rung. A lost wake-up would hang: every wait here has a
// deadline (see WithinDeadline).
#include "search/engine/bell.h"
#include "search/engine/within_deadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace pd::search::engine {
namespace {

TEST(Bell, NoWakeUpIsLostBetweenAChangeAndASleeper) {
  // Each turn the consumer waits for the producer's count, the producer for the
  // consumer's: every one of them either sees the change or is woken for it.
  constexpr int kTurns = 4000;
  for (bool ringAll : {false, true}) {
    SCOPED_TRACE(ringAll ? "RingAll" : "RingOne");
    WithinDeadline("the ping-pong of counts", [ringAll] {
      Bell bell;
      std::atomic<int> produced{0}, consumed{0};
      auto ring = [&] { ringAll ? bell.RingAll() : bell.RingOne(); };
      // Now and then a side pauses before its change, so the other goes to sleep.
      auto pause = [](int i) {
        if (i % 128 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
      };
      std::thread consumer([&] {
        for (int i = 1; i <= kTurns; ++i) {
          bell.Wait([&] { return produced.load() >= i; });
          pause(i);
          consumed.store(i);
          ring();
        }
      });
      for (int i = 1; i <= kTurns; ++i) {
        pause(i + 64);
        produced.store(i);
        ring();
        bell.Wait([&] { return consumed.load() >= i; });
      }
      consumer.join();
    });
  }
}

TEST(Bell, ARingForAllWakesEverySleeper) {
  WithinDeadline("eight sleepers and one ring", [] {
    Bell bell;
    std::atomic<bool> open{false};
    std::atomic<int> through{0};
    std::vector<std::thread> sleepers;
    for (int i = 0; i < 8; ++i)
      sleepers.emplace_back([&] {
        bell.Wait([&] { return open.load(); });
        ++through;
      });
    // Long enough for them to stop spinning and sleep; a ring that comes earlier is
    // seen all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    open.store(true);
    bell.RingAll();
    for (auto& t : sleepers) t.join();
    EXPECT_EQ(through.load(), 8);
  });
}

TEST(Bell, ItemsRungOneAtATimeAreEachTakenOnceAndAStopEndsTheWaiters) {
  // A producer hands out items one at a time with RingOneFor (it rings only when those
  // looking are too few); workers take one each; a stop rung for all ends them.
  WithinDeadline("items handed to sleeping workers, then the stop", [] {
    Bell bell;
    std::atomic<long> items{0}, taken{0};
    std::atomic<bool> stop{false};
    constexpr long kItems = 50000;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
      workers.emplace_back([&] {
        for (;;) {
          bell.Wait([&] { return items.load() > 0 || stop.load(); });
          long have = items.load();
          while (have > 0 && !items.compare_exchange_weak(have, have - 1)) {
          }
          if (have > 0) {
            ++taken;
          } else if (stop.load()) {
            return;
          }
        }
      });
    for (long i = 0; i < kItems; ++i) {
      items.fetch_add(1);
      std::atomic_thread_fence(std::memory_order_seq_cst);
      bell.RingOneFor(1);
      if (i % 1000 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));  // let them sleep
    }
    while (taken.load() < kItems) std::this_thread::yield();
    stop.store(true);
    bell.RingAll();
    for (auto& t : workers) t.join();
    EXPECT_EQ(taken.load(), kItems);
    EXPECT_EQ(items.load(), 0);
  });
}

}  // namespace
}  // namespace pd::search::engine
