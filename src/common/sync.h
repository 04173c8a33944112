#pragma once
// A mutex and a condition variable for threads that wait on one another many times a second.
// On Windows they are the system's slim reader/writer lock and condition variable, which
// wait in the process (a futex under Wine); the C++ library's own go through a semaphore
// there, a request to Wine's single server thread for every wait and every wake, which the
// windows of the program then queue behind. Elsewhere they are the standard ones.
#include <mutex>

#if !defined(_WIN32)
#include <condition_variable>
#endif

namespace pd {

#if defined(_WIN32)

class Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  void lock();
  bool try_lock();
  void unlock();

 private:
  friend class ConditionVariable;
  void* lock_ = nullptr;  // an SRWLOCK, SRWLOCK_INIT being all zeros
};

class ConditionVariable {
 public:
  ConditionVariable() = default;
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;
  // As std::condition_variable's: wakes may come without a notify.
  void wait(std::unique_lock<Mutex>& lock);
  template <class Ready>
  void wait(std::unique_lock<Mutex>& lock, Ready ready) {
    while (!ready()) wait(lock);
  }
  void notify_one();
  void notify_all();

 private:
  void* condition_ = nullptr;  // a CONDITION_VARIABLE, CONDITION_VARIABLE_INIT being all zeros
};

#else

using Mutex = std::mutex;
using ConditionVariable = std::condition_variable;

#endif

}  // namespace pd
