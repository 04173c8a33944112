#include "app/startup_win.h"

#include <windows.h>
#include <commctrl.h>

#include "app/form1_wnd.h"
#include "app/single_instance_win.h"
#include "app/temp_cleanup_win.h"
#include "common/files110_win.h"

namespace pd {

namespace {

constexpr wchar_t kTitle[] = L"P i n d r a k e";
constexpr wchar_t kAlreadyRunning[] = L"既に起動しています…(^^;;";

// Nothing is ever loaded from the current folder: only the system's own folder and the
// program's folder are searched for libraries.
void RestrictLibrarySearch() {
  SetDllDirectoryW(L"");
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  SetSearchPathMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);
}

}  // namespace

int RunPindrake() {
  RestrictLibrarySearch();
  SingleInstance instance;
  if (!instance.IsFirst()) {
    MessageBoxW(nullptr, kAlreadyRunning, kTitle, MB_OK);
    return 0;
  }
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  TempPattern = u"pdr*.tmp";
  CleanTempFiles(TempFolderPath() + TempPattern);

  Form1 form1;
  if (!form1.Create()) return 1;
  form1.AddTrayIcon();

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace pd
