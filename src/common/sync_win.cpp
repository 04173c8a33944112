/*
 * The pointer-sized fields of Mutex and ConditionVariable are handed to Windows as its own lock
 * objects, so nothing has to be created or freed.
 */
#include "common/sync.h"

#include <windows.h>

namespace pd {

namespace {
// The casts below rely on these sizes.
static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));
PSRWLOCK Srw(void*& p) { return reinterpret_cast<PSRWLOCK>(&p); }
PCONDITION_VARIABLE Cv(void*& p) { return reinterpret_cast<PCONDITION_VARIABLE>(&p); }
}  // namespace

void Mutex::lock() { AcquireSRWLockExclusive(Srw(lock_)); }
bool Mutex::try_lock() { return TryAcquireSRWLockExclusive(Srw(lock_)) != 0; }
void Mutex::unlock() { ReleaseSRWLockExclusive(Srw(lock_)); }

void ConditionVariable::wait(std::unique_lock<Mutex>& lock) {
  // The caller must hold the lock: it is released for the sleep and taken again before the return.
  // The final 0 says it is held exclusively, as lock() takes it.
  SleepConditionVariableSRW(Cv(condition_), Srw(lock.mutex()->lock_), INFINITE, 0);
}

void ConditionVariable::notify_one() { WakeConditionVariable(Cv(condition_)); }
void ConditionVariable::notify_all() { WakeAllConditionVariable(Cv(condition_)); }

}  // namespace pd
