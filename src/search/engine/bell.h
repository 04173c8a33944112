#pragma once
// Where the search run's threads wait for one another: a short spin, then a sleep that a
// waker pays for only when somebody sleeps. The protocol is written at Bell.
#include <atomic>
#include <cstdint>

#include "common/simd_level.h"

#if defined(_WIN32)
#include "common/sync.h"
#endif
#if !defined(PD_SIMD_X86)
#include <thread>
#endif

namespace pd::search::engine {

// Rounds of looking again before a waiting thread goes to sleep: most waits (for the
// next file of the walk, for the file next in order) end within a few microseconds, and
// a sleep costs two system calls.
constexpr int kSpins = 2000;

inline void Relax() {
#if defined(PD_SIMD_X86)  // x86; the portable build takes the other way
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Where threads sleep when they have nothing to do. The protocol, for every wait:
//   sleeper: reads seq, counts itself as a sleeper, fence, looks at its condition, and
//            sleeps on seq only if the condition still fails; when it wakes (or does not
//            sleep after all) it stops counting and takes one owed wake, if any;
//   waker:   changes what the condition reads, fence, and rings (bumps seq, wakes) only
//            if it sees a sleeper no wake is owed to yet, which it then owes one.
// The two fences order the two sides: either the sleeper sees the change, or the waker
// sees the sleeper; a ring between the sleeper's reading of seq and its sleep changes seq,
// so the sleep does not begin. With nobody asleep a waker pays a fence, no system call;
// a sleeper already woken but not yet running is not woken again.
class alignas(64) Bell {
 public:
  // Returns once ready() holds (it is looked at again after every wake-up).
  template <class Ready>
  void Wait(const Ready& ready) {
    spinners_.fetch_add(1, std::memory_order_relaxed);
    for (int k = 0; k < kSpins; ++k) {
      if (ready()) {
        spinners_.fetch_sub(1, std::memory_order_relaxed);
        return;
      }
      Relax();
    }
    spinners_.fetch_sub(1, std::memory_order_relaxed);
    for (;;) {
      std::uint32_t seen = seq_.load(std::memory_order_acquire);
      waiting_.fetch_add(kSleeper, std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_seq_cst);
      bool go = ready();
      if (!go) Sleep(seen);
      Leave();
      if (go || ready()) return;
    }
  }
  // After a change a sleeper may wait for: wakes one sleeper, or all of them.
  void RingOne() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    RingFenced(false);
  }
  void RingAll() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    RingFenced(true);
  }
  // RingOne for `work` new things to do, once the caller has fenced after its change:
  // only if those still looking and those already woken are too few to take them.
  void RingOneFor(std::uint64_t work) {
    std::uint64_t w = waiting_.load(std::memory_order_relaxed);
    if (work > spinners_.load(std::memory_order_relaxed) + Owed(w)) RingFenced(false);
  }
  // Rings, once the caller has fenced after its change, if someone sleeps unwoken.
  void RingFenced(bool all) {
    std::uint64_t w = waiting_.load(std::memory_order_relaxed);
    for (;;) {
      std::uint64_t sleepers = Sleepers(w);
      if (sleepers <= Owed(w)) return;
      std::uint64_t owed = all ? sleepers : Owed(w) + 1;
      if (waiting_.compare_exchange_weak(w, sleepers * kSleeper + owed, std::memory_order_relaxed))
        break;
    }
    seq_.fetch_add(1, std::memory_order_seq_cst);
    Wake(all);
  }

 private:
  static constexpr std::uint64_t kSleeper = std::uint64_t{1} << 32;
  static std::uint64_t Sleepers(std::uint64_t w) { return w >> 32; }
  static std::uint64_t Owed(std::uint64_t w) { return w & (kSleeper - 1); }
  void Leave() {
    std::uint64_t w = waiting_.load(std::memory_order_relaxed);
    while (!waiting_.compare_exchange_weak(w, w - kSleeper - (Owed(w) ? 1 : 0),
                                           std::memory_order_relaxed)) {
    }
  }
  // A wake for one must reach a sleeper that slept before the ring, not one that came
  // after it (which would sleep on, and the other with it).
#if defined(_WIN32)
  // mingw's std::atomic::wait checks the value outside the lock its notify takes, and so
  // can miss a notify; a condition variable whose waker takes the lock does not (the
  // system's own: the C++ library's asks Wine's server at every wait and wake). Its
  // notify_one may pick any sleeper, so every sleeper is woken and the late ones sleep
  // again.
  void Sleep(std::uint32_t seen) {
    std::unique_lock<Mutex> lock(mu_);
    cv_.wait(lock, [&] { return seq_.load(std::memory_order_acquire) != seen; });
  }
  void Wake(bool) {
    { std::lock_guard<Mutex> lock(mu_); }  // a sleeper between its check and its wait is asleep now
    cv_.notify_all();
  }
  Mutex mu_;
  ConditionVariable cv_;
#else
  // A futex wakes its sleepers first come, first woken; one that slept before the ring
  // queued before any that read the new seq.
  void Sleep(std::uint32_t seen) { seq_.wait(seen, std::memory_order_acquire); }
  void Wake(bool all) {
    if (all) seq_.notify_all();
    else seq_.notify_one();
  }
#endif
  std::atomic<std::uint32_t> seq_{0};
  std::atomic<std::uint64_t> waiting_{0};  // sleepers << 32 | wakes owed to them
  std::atomic<std::uint32_t> spinners_{0};
};

}  // namespace pd::search::engine
