#include "common/common_controls_win.h"

#include <windows.h>
#include <commctrl.h>

namespace pd {

void EnsureCommonControls() {
  static const bool initialised = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)initialised;  // a failure shows where a control can't be made
}

}  // namespace pd
