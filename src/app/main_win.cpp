#include <windows.h>

#include "app/startup_win.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    return pd::RunPindrake();
  } catch (...) {
    return 1;
  }
}
