// Stands in for a started program: writes its own path and command line to "ran.txt"
// beside itself, then ends.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t self[1024] = {};
  DWORD n = GetModuleFileNameW(nullptr, self, 1024);
  std::wstring path(self, n);
  std::wstring report = path.substr(0, path.rfind(L'\\') + 1) + L"ran.txt";
  std::wstring content = path + L"\n" + GetCommandLineW();
  HANDLE f = CreateFileW(report.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(f, content.data(), static_cast<DWORD>(content.size() * sizeof(wchar_t)), &written,
            nullptr);
  CloseHandle(f);
  return 0;
}
