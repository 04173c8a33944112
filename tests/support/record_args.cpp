// A stand-in for Notepad and Explorer: writes the argument it was given (as the platform
// parses its command line) to the file that PD_RECORD_FILE names, as UTF-16. With
// PD_RECORD_FOLDER set, each run writes a file of its own there instead ("<process id>.txt"),
// so that several started at once all leave their record.
#include <windows.h>
#include <shellapi.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t name[1024] = {};
  std::wstring file;
  if (GetEnvironmentVariableW(L"PD_RECORD_FOLDER", name, 1024))
    file = std::wstring(name) + L"\\" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  else if (GetEnvironmentVariableW(L"PD_RECORD_FILE", name, 1024))
    file = name;
  else
    return 2;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::wstring record;
  for (int i = 1; i < argc; ++i) record += std::wstring(argv[i]) + L"\n";
  // Written whole, under another name first, so a reader never sees half a record.
  std::wstring part = file + L".part";
  HANDLE out = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  WriteFile(out, record.data(), static_cast<DWORD>(record.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(out);
  return MoveFileExW(part.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
