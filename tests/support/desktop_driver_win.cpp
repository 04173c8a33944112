#include "support/desktop_driver_win.h"

#include <shellapi.h>

#include <cstring>

#include "common/handle_win.h"
#include "common/wide_win.h"

namespace pd::test {

bool WaitUntil(const std::function<bool()>& cond, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    if (cond()) return true;
    if (GetTickCount() - start > timeoutMs) return false;
    PumpFor(20);
  }
}

void PumpFor(DWORD ms) {
  DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (GetTickCount() - start < ms);
}

HWND ClipboardOwner() {
  static HWND owner = [] {
    return CreateWindowExW(0, L"STATIC", L"clipboard owner", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }();
  return owner;
}

namespace {
bool OpenWithRetry() {
  for (int i = 0; i < 100; ++i) {
    if (OpenClipboard(ClipboardOwner())) return true;
    Sleep(20);
  }
  return false;
}
}  // namespace

bool SetClipboardRaw(UINT format, const void* data, SIZE_T size) {
  if (!OpenWithRetry()) return false;
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
  bool ok = false;
  if (mem) {
    std::memcpy(GlobalLock(mem), data, size);
    GlobalUnlock(mem);
    ok = SetClipboardData(format, mem) != nullptr;
    if (!ok) GlobalFree(mem);
  }
  CloseClipboard();
  return ok;
}

bool SetClipboardUnicode(TextView text) {
  Text withNul(text);
  withNul.push_back(u'\0');
  return SetClipboardRaw(CF_UNICODETEXT, withNul.data(), withNul.size() * sizeof(char16_t));
}

bool SetClipboardCodePageOnly(const std::string& bytes) {
  return SetClipboardRaw(CF_TEXT, bytes.c_str(), bytes.size() + 1);
}

bool SetClipboardPictureOnly() {
  if (!OpenWithRetry()) return false;
  EmptyClipboard();
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  bool ok = bmp && SetClipboardData(CF_BITMAP, bmp) != nullptr;
  CloseClipboard();
  return ok;
}

bool EmptyClipboardNow() {
  if (!OpenWithRetry()) return false;
  bool ok = EmptyClipboard() != FALSE;
  CloseClipboard();
  return ok;
}

std::optional<Text> ClipboardUnicode() {
  if (!OpenWithRetry()) return std::nullopt;
  std::optional<Text> result;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
      TextView all(p, GlobalSize(h) / sizeof(char16_t));
      result = Text(all.substr(0, all.find(u'\0')));
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return result;
}

std::vector<UINT> ClipboardFormats() {
  std::vector<UINT> formats;
  if (!OpenWithRetry()) return formats;
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) formats.push_back(f);
  CloseClipboard();
  return formats;
}

std::vector<HWND> WindowsOf(DWORD pid, const wchar_t* cls, const wchar_t* title) {
  struct Query {
    DWORD pid;
    const wchar_t* cls;
    const wchar_t* title;
    std::vector<HWND> found;
  } q{pid, cls, title, {}};
  EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        auto& q = *reinterpret_cast<Query*>(lp);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        wchar_t name[256] = {};
        GetClassNameW(w, name, 256);
        if (owner == q.pid && IsWindowVisible(w) && wcscmp(name, q.cls) == 0 &&
            (!q.title || WindowText(w) == q.title))
          q.found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&q));
  return q.found;
}

HWND PopupMenuOf(DWORD pid) {
  auto menus = WindowsOf(pid, L"#32768");
  return menus.empty() ? nullptr : menus.front();
}

std::wstring WindowText(HWND w) {
  wchar_t buf[1024] = {};
  GetWindowTextW(w, buf, 1024);
  return buf;
}

std::vector<HWND> ChildrenOf(HWND parent, const wchar_t* cls) {
  struct Query {
    const wchar_t* cls;
    std::vector<HWND> found;
  } q{cls, {}};
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM lp) -> BOOL {
        auto& q = *reinterpret_cast<Query*>(lp);
        wchar_t name[256] = {};
        GetClassNameW(w, name, 256);
        if (_wcsicmp(name, q.cls) == 0) q.found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&q));
  return q.found;
}

bool TrayIconExists(HWND owner, UINT id) {
  NOTIFYICONDATAW probe{};
  probe.cbSize = NOTIFYICONDATAW_V1_SIZE;
  probe.hWnd = owner;
  probe.uID = id;
  probe.uFlags = 0;
  return Shell_NotifyIconW(NIM_MODIFY, &probe) != FALSE;
}

POINT TrayIconPoint() {
  RECT bar{};
  HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
  if (!tray || !GetWindowRect(tray, &bar)) {
    bar = {0, GetSystemMetrics(SM_CYSCREEN) - 20, GetSystemMetrics(SM_CXSCREEN),
           GetSystemMetrics(SM_CYSCREEN)};
  }
  return {bar.right - 11, (bar.top + bar.bottom) / 2};
}

RegisteredFileType::RegisteredFileType(std::wstring extension, std::wstring progId,
                                       const std::wstring& program)
    : extension_(std::move(extension)), progId_(std::move(progId)) {
  std::wstring command = L"\"" + program + L"\" \"%1\"";
  RegSetKeyValueW(HKEY_CLASSES_ROOT, extension_.c_str(), nullptr, REG_SZ, progId_.c_str(),
                  static_cast<DWORD>((progId_.size() + 1) * sizeof(wchar_t)));
  RegSetKeyValueW(HKEY_CLASSES_ROOT, (progId_ + L"\\shell\\open\\command").c_str(), nullptr,
                  REG_SZ, command.c_str(), static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
}

RegisteredFileType::~RegisteredFileType() {
  RegDeleteTreeW(HKEY_CLASSES_ROOT, extension_.c_str());
  RegDeleteTreeW(HKEY_CLASSES_ROOT, progId_.c_str());
}

bool Xdotool(const std::wstring& args) {
  std::wstring cmd = L"Z:\\usr\\bin\\xdotool " + args;
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return false;
  // A Unix process can't be waited for from here; give it time to act.
  if (pi.hThread) CloseHandle(pi.hThread);
  if (pi.hProcess) CloseHandle(pi.hProcess);
  Sleep(300);
  return true;
}

std::wstring WindowsPathOf(const std::string& unixPath) {
  std::wstring out = L"Z:";
  Text t = FromUtf8(unixPath);
  for (char16_t c : t) out.push_back(c == u'/' ? L'\\' : static_cast<wchar_t>(c));
  return out;
}

}  // namespace pd::test
