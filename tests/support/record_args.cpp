// A stand-in for Notepad and Explorer: writes the argument it was given (as the platform
// parses its command line) to the file that PD_RECORD_FILE names, as UTF-16.
#include <windows.h>
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t file[1024] = {};
  if (!GetEnvironmentVariableW(L"PD_RECORD_FILE", file, 1024)) return 2;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  HANDLE out = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  for (int i = 1; i < argc; ++i) {
    WriteFile(out, argv[i], static_cast<DWORD>(lstrlenW(argv[i]) * sizeof(wchar_t)), &written, nullptr);
    WriteFile(out, L"\n", sizeof(wchar_t), &written, nullptr);
  }
  CloseHandle(out);
  return 0;
}
