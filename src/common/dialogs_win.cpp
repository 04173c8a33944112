#include "common/dialogs_win.h"

#include <commdlg.h>

#include <string>

#include "common/wide_win.h"

namespace pd {

namespace {

std::wstring CurrentFolder() {
  DWORD need = GetCurrentDirectoryW(0, nullptr);
  if (need == 0) return {};
  std::wstring folder(need, L'\0');
  DWORD got = GetCurrentDirectoryW(need, folder.data());
  folder.resize(got < need ? got : 0);
  return folder;
}

// Where the next file dialog opens: the folder the last one ended in. The dialogs leave the
// process's current folder alone (a resident program's current folder can't be removed, nor
// its drive ejected), so the program keeps that folder itself. A current folder changed
// since the last dialog (by whoever set one on purpose) is taken instead. UI thread only.
struct DialogFolder {
  std::wstring kept;         // the folder of the file the last dialog gave
  std::wstring currentThen;  // the current folder at that time
};
DialogFolder& LastDialogFolder() {
  static DialogFolder folder;
  return folder;
}

std::wstring InitialFolder() {
  const DialogFolder& last = LastDialogFolder();
  std::wstring now = CurrentFolder();
  return last.kept.empty() || now != last.currentThen ? now : last.kept;
}

// Builds the record afresh for each call; everything not set here stays 0 (no custom
// filter, no default extension, no hook, no template).
Text RunFileDialog(HWND owner, TextView filter, const wchar_t* title, bool save) {
  std::wstring filterText = ToWide(filter) + std::wstring(2, L'\0');
  std::wstring file(kDialogFileLength, L'\0');
  std::wstring fileTitle(256, L'\0');
  std::wstring initialDir = InitialFolder();

  OPENFILENAMEW record{};
  // The first form of the record, without the later extension fields (76 bytes in a
  // 32-bit build; the same form is larger in a 64-bit one).
  record.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
  record.hwndOwner = owner;
  record.hInstance = GetModuleHandleW(nullptr);
  record.lpstrFilter = filterText.c_str();
  record.lpstrFile = file.data();
  record.nMaxFile = kDialogFileLength;
  record.lpstrFileTitle = fileTitle.data();
  record.nMaxFileTitle = static_cast<DWORD>(fileTitle.size());
  record.lpstrInitialDir = initialDir.c_str();
  record.lpstrTitle = title;
  record.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;

  BOOL chosen = save ? GetSaveFileNameW(&record) : GetOpenFileNameW(&record);
  if (!chosen) return {};
  std::wstring_view path(file.c_str());
  if (record.nFileOffset > 0 && record.nFileOffset <= path.size())
    LastDialogFolder() = {std::wstring(path.substr(0, record.nFileOffset)), CurrentFolder()};
  return ToText(path);
}

}  // namespace

Text OpenFileDialog(HWND owner, TextView filter) {
  return RunFileDialog(owner, filter, L"開く", false);
}

Text SaveFileDialog(HWND owner, TextView filter) {
  return RunFileDialog(owner, filter, L"ファイル名を付けて保存", true);
}

void ShowProgramMessage(HWND owner, TextView message) {
  std::wstring text = ToWide(message);
  MessageBoxW(owner, text.c_str(), kProgramTitle, MB_OK);
}

}  // namespace pd
