#include "common/files110_win.h"

#include <shlobj.h>

#include "common/handle_win.h"
#include "common/wide_win.h"

namespace pd {

namespace {

// A path buffer of kFixedApiBufferLength NULs, read back up to its first NUL.
struct FixedApiBuffer {
  wchar_t data[kFixedApiBufferLength] = {};
  Text Result() const {
    std::wstring_view all(data, kFixedApiBufferLength);
    return ToText(all.substr(0, all.find(L'\0')));
  }
};

}  // namespace

Text TempFolderPath() {
  FixedApiBuffer buf;
  GetTempPathW(kFixedApiBufferLength, buf.data);
  return buf.Result();
}

Text ShortPathOf(TextView path) {
  FixedApiBuffer buf;
  std::wstring wide = ToWide(path);
  DWORD n = GetShortPathNameW(wide.c_str(), buf.data, kFixedApiBufferLength);
  // A result that did not fit is reported as its needed size and leaves nothing usable.
  if (n == 0 || n >= kFixedApiBufferLength) return {};
  return buf.Result();
}

HANDLE FileFindFirst(TextView pattern, WIN32_FIND_DATAW& record) {
  std::wstring wide = ToWide(pattern);
  return FindFirstFileExW(wide.c_str(), FindExInfoBasic, &record, FindExSearchNameMatch, nullptr,
                          FIND_FIRST_EX_LARGE_FETCH);
}

BOOL FileFindNext(HANDLE search, WIN32_FIND_DATAW& record) {
  if (search == INVALID_HANDLE_VALUE) return FALSE;
  return FindNextFileW(search, &record);
}

BOOL FileFindClose(HANDLE search) {
  if (search == INVALID_HANDLE_VALUE) return FALSE;
  return FindClose(search);
}

Text FindRecordName(const WIN32_FIND_DATAW& record) {
  std::wstring_view name(record.cFileName, MAX_PATH);
  return ToText(name.substr(0, name.find(L'\0')));
}

Text SpecialFolderPath(int csidl) {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator))) return {};
  allocator->Release();  // only its availability matters
  PIDLIST_ABSOLUTE raw = nullptr;
  SHGetSpecialFolderLocation(GetDesktopWindow(), csidl, &raw);
  UniqueCoTaskMem items(raw);
  FixedApiBuffer buf;
  if (items) SHGetPathFromIDListW(raw, buf.data);
  return buf.Result();
}

Text ProgramFolderPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return Text(AsText(path.substr(0, path.rfind(L'\\') + 1)));
}

}  // namespace pd
