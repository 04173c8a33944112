#pragma once
// The program's handlers before a control's own window procedure. A handler sees each
// message first and passes it on with `next`, which calls the handler added before it and
// at last the control's own procedure. The control's procedure is replaced once, in the
// classic way, and the handlers are kept in its window data: both are read without a call
// to the system. (The common controls' SetWindowSubclass keeps them in a window property,
// and under Wine every property read is a round trip to the Wine server: two for each
// message to each subclass, a few hundred microseconds a message while a search keeps the
// server busy.)
#include <windows.h>

#include <cstddef>

namespace pd {

struct SubclassChain;

class SubclassNext {
 public:
  LRESULT operator()(UINT msg, WPARAM wp, LPARAM lp) const;
  HWND hwnd() const { return hwnd_; }

 private:
  friend struct SubclassChain;
  SubclassNext(HWND hwnd, const SubclassChain& chain, std::size_t below)
      : hwnd_(hwnd), chain_(chain), below_(below) {}
  HWND hwnd_;
  const SubclassChain& chain_;
  std::size_t below_;  // the handlers left to call, the last added first
};

// data is the handler's own; dispose (may be null) gives it back when the control goes.
using SubclassHandler = LRESULT (*)(const SubclassNext& next, UINT msg, WPARAM wp, LPARAM lp,
                                    void* data);
using SubclassDispose = void (*)(void* data);

// False when the control can't take it (its window data is another's); dispose is called then.
bool AddSubclass(HWND control, SubclassHandler handler, void* data = nullptr,
                 SubclassDispose dispose = nullptr);

}  // namespace pd
