#pragma once
// What the desktop tests do as a user or another program would: the clipboard, finding
// windows of a process, the tray, real X input through xdotool.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"

namespace pd::test {

// Waits until cond holds, serving this thread's messages meanwhile.
bool WaitUntil(const std::function<bool()>& cond, DWORD timeoutMs = 10000);
// Serves this thread's messages for a while.
void PumpFor(DWORD ms);

// The clipboard, owned by a hidden window of the test program.
HWND ClipboardOwner();
bool SetClipboardUnicode(TextView text);
bool SetClipboardCodePageOnly(const std::string& bytes);  // CF_TEXT alone
bool SetClipboardPictureOnly();                           // a bitmap, no text
bool SetClipboardRaw(UINT format, const void* data, SIZE_T size);
bool EmptyClipboardNow();
std::optional<Text> ClipboardUnicode();  // nullopt: no Unicode text on it
std::vector<UINT> ClipboardFormats();

// Visible top-level windows of a process with this class (and title, when given).
std::vector<HWND> WindowsOf(DWORD pid, const wchar_t* cls, const wchar_t* title = nullptr);
HWND PopupMenuOf(DWORD pid);
std::wstring WindowText(HWND w);
std::vector<HWND> ChildrenOf(HWND parent, const wchar_t* cls);

// Whether the tray holds an icon (owner, id): the shell accepts a change only for one it has.
bool TrayIconExists(HWND owner, UINT id = 0);
// The icon's place in the virtual desktop's taskbar: its notification area's last slot.
POINT TrayIconPoint();

// A file type whose "open" runs a program with the file's path, as an installed program
// registers itself; removed again with the object.
class RegisteredFileType {
 public:
  RegisteredFileType(std::wstring extension, std::wstring progId, const std::wstring& program);
  ~RegisteredFileType();
  RegisteredFileType(const RegisteredFileType&) = delete;
  RegisteredFileType& operator=(const RegisteredFileType&) = delete;

 private:
  std::wstring extension_, progId_;
};

// Runs xdotool with these arguments (real X input); returns once it was started.
bool Xdotool(const std::wstring& args);

// A Unix path made a Windows one (Wine maps "/" to drive Z:).
std::wstring WindowsPathOf(const std::string& unixPath);

}  // namespace pd::test
