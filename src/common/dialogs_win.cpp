#include "common/dialogs_win.h"

#include <commdlg.h>

#include <string>

#include "common/handle_win.h"
#include "common/wide_win.h"
#include "common/window_placement_win.h"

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

// The box being opened on this thread, moved over its owner when it is first activated.
// A box opened from within another's loop stacks on it.
struct OpeningBox {
  HWND owner;
  UniqueHook hook;
  OpeningBox* outer;
};
thread_local OpeningBox* t_openingBox = nullptr;

LRESULT CALLBACK PlaceBox(int code, WPARAM wp, LPARAM lp) {
  OpeningBox* box = t_openingBox;
  if (!box) return CallNextHookEx(nullptr, code, wp, lp);
  HHOOK hook = box->hook.get();
  if (code == HCBT_ACTIVATE) {
    HWND activated = reinterpret_cast<HWND>(wp);
    wchar_t cls[16] = {};
    GetClassNameW(activated, cls, 16);
    if (std::wstring_view(cls) == L"#32770" && GetWindow(activated, GW_OWNER) == box->owner) {
      PlaceOverOwner(activated, box->owner);
      box->hook.reset();  // placed once: the user may move it
    }
  }
  return CallNextHookEx(hook, code, wp, lp);
}

}  // namespace

Text OpenFileDialog(HWND owner, TextView filter) {
  return RunFileDialog(owner, filter, L"開く", false);
}

Text SaveFileDialog(HWND owner, TextView filter) {
  return RunFileDialog(owner, filter, L"ファイル名を付けて保存", true);
}

int ProgramMessageBox(HWND owner, TextView message, UINT type) {
  std::wstring text = ToWide(message);
  // The box's owner is the top-level window of the one given, as MessageBoxW makes it.
  HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  OpeningBox box{root, UniqueHook(SetWindowsHookExW(WH_CBT, &PlaceBox, nullptr, GetCurrentThreadId())),
                 t_openingBox};
  t_openingBox = &box;
  const int answer = MessageBoxW(owner, text.c_str(), kProgramTitle, type);
  t_openingBox = box.outer;
  return answer;
}

void ShowProgramMessage(HWND owner, TextView message) { ProgramMessageBox(owner, message, MB_OK); }

}  // namespace pd
