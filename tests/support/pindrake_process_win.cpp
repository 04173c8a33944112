#include "support/pindrake_process_win.h"

#include <cstdlib>

#include "support/desktop_driver_win.h"

namespace pd::test {

std::wstring PindrakeExe() {
  const char* path = std::getenv("PINDRAKE_EXE");
  return path ? WindowsPathOf(path) : L"";
}

Pindrake::Pindrake(const std::wstring& tempFolder) {
  std::wstring env;
  for (const wchar_t* p = GetEnvironmentStringsW(); *p; p += wcslen(p) + 1) {
    if (_wcsnicmp(p, L"TMP=", 4) == 0 || _wcsnicmp(p, L"TEMP=", 5) == 0) continue;
    env += p;
    env.push_back(L'\0');
  }
  std::wstring folder = tempFolder.substr(0, tempFolder.size() - 1);  // without the "\"
  env += L"TMP=" + folder + L'\0' + L"TEMP=" + folder + L'\0' + L'\0';
  std::wstring cmd = L"\"" + PindrakeExe() + L"\"";
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                     env.data(), nullptr, &si, &pi)) {
    process_.reset(pi.hProcess);
    CloseHandle(pi.hThread);
    pid_ = pi.dwProcessId;
  }
}

Pindrake::~Pindrake() {
  if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), 5000);
  }
}

bool Pindrake::Ended(DWORD ms) const {
  return process_ && WaitForSingleObject(process_.get(), ms) == WAIT_OBJECT_0;
}

DWORD Pindrake::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (process_) GetExitCodeProcess(process_.get(), &code);
  return code;
}

HWND Pindrake::Form1(DWORD ms) {
  WaitUntil([&] { return (form1_ = FindForm1()) != nullptr || Ended(); }, ms);
  return form1_;
}

void Pindrake::TrayRightButtonUp() { PostMessageW(Form1(), WM_MOUSEMOVE, 0, WM_RBUTTONUP); }

HWND Pindrake::WaitForMenu(DWORD ms) {
  HWND menu = nullptr;
  WaitUntil([&] { return (menu = PopupMenuOf(pid_)) != nullptr; }, ms);
  return menu;
}

HWND Pindrake::RightClickTrayIcon() {
  for (int attempt = 0; attempt < 3; ++attempt) {
    POINT icon = TrayIconPoint();
    Xdotool(L"mousemove " + std::to_wstring(icon.x) + L" " + std::to_wstring(icon.y) + L" click 3");
    if (HWND menu = WaitForMenu(3000)) return menu;
  }
  return nullptr;
}

bool Pindrake::WaitMenuClosed(DWORD ms) {
  return WaitUntil([&] { return PopupMenuOf(pid_) == nullptr; }, ms);
}

bool Pindrake::CloseMenuByClickingElsewhere(int x, int y) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    Xdotool(L"mousemove " + std::to_wstring(x) + L" " + std::to_wstring(y) + L" click 1");
    if (WaitMenuClosed(2000)) return true;
  }
  return false;
}

bool Pindrake::SnapshotThenChoose(UINT id) {
  TrayRightButtonUp();
  HWND menu = WaitForMenu();
  if (!menu) return false;
  PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  if (!WaitMenuClosed()) return false;
  return Choose(id);
}

bool Pindrake::Choose(UINT id) {
  PostMessageW(Form1(), WM_COMMAND, id, 0);
  return Settle();
}

bool Pindrake::Responsive() {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(Form1(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
}

bool Pindrake::Settle() {
  DWORD start = GetTickCount(), quietSince = start;
  while (GetTickCount() - start < 10000) {
    PumpFor(50);
    if (GetOpenClipboardWindow() != nullptr || !Responsive())
      quietSince = GetTickCount();
    else if (GetTickCount() - quietSince >= 400)
      return true;
  }
  return false;
}

HWND Pindrake::FindForm1() {
  HWND found = nullptr;
  while ((found = FindWindowExW(nullptr, found, L"Pindrake.Form1", nullptr))) {
    DWORD owner = 0;
    GetWindowThreadProcessId(found, &owner);
    if (owner == pid_) return found;
  }
  return nullptr;
}

namespace {
void RemoveProgramSettings() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VORLEN\\Pindrake"); }
}  // namespace

FreshSettings::FreshSettings() { RemoveProgramSettings(); }
FreshSettings::~FreshSettings() { RemoveProgramSettings(); }

void PressWithControl(WORD key) {
  INPUT in[4] = {};
  for (INPUT& i : in) i.type = INPUT_KEYBOARD;
  in[0].ki.wVk = VK_CONTROL;
  in[1].ki.wVk = key;
  in[2].ki.wVk = key;
  in[2].ki.dwFlags = KEYEVENTF_KEYUP;
  in[3].ki.wVk = VK_CONTROL;
  in[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(4, in, sizeof(INPUT));
}

}  // namespace pd::test
