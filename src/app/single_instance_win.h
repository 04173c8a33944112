#pragma once
// One Pindrake a session.
#include "common/handle_win.h"

namespace pd {

// Holds the session's single-instance mutex for as long as it lives. Of several
// instances started at once exactly one gets it: creating a named mutex is atomic.
class SingleInstance {
 public:
  SingleInstance();
  bool IsFirst() const { return first_; }

 private:
  UniqueHandle mutex_;
  bool first_ = false;
};

}  // namespace pd
