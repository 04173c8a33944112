#include "app/single_instance_win.h"

namespace pd {

namespace {
// In the session's own namespace: one instance per logged-on user session.
constexpr wchar_t kMutexName[] = L"Local\\VORLEN.Pindrake.SingleInstance";
}  // namespace

SingleInstance::SingleInstance() : mutex_(CreateMutexW(nullptr, FALSE, kMutexName)) {
  // If the mutex can't be made at all, run rather than refuse: the program stays usable.
  first_ = !mutex_ || GetLastError() != ERROR_ALREADY_EXISTS;
}

}  // namespace pd
