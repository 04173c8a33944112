#include "common/atomic_file_win.h"

#include <windows.h>

#include <string>

#include "common/handle_win.h"
#include "common/wide_win.h"

namespace pd {

namespace {

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// A new, empty file in the target's folder, named after the target so that it is easy to
// recognise should the system go down before it is renamed.
UniqueFile CreateSiblingFile(const std::wstring& target, std::wstring& siblingPath) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    siblingPath = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(attempt) + L".tmp";
    UniqueFile f(CreateFileW(siblingPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (f) return f;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  siblingPath.clear();
  return UniqueFile();
}

// Puts the written file in the target's place in one step: the old content is there until
// the new one takes over. A read-only target, or one held open without sharing, refuses.
bool MoveIntoPlace(const std::wstring& written, const std::wstring& target) {
  return MoveFileExW(written.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

}  // namespace

bool ReplaceFileBytes(TextView target, std::string_view bytes) {
  if (target.empty()) return false;
  std::wstring path = ToWide(target);
  // A read-only file or a folder is not ours to replace (not every file system refuses).
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return false;
  std::wstring sibling;
  bool written = false;
  {
    UniqueFile file = CreateSiblingFile(path, sibling);
    if (!file) return false;
    written = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
  }  // closed before it is moved
  if (written && MoveIntoPlace(sibling, path)) return true;
  DeleteFileW(sibling.c_str());
  return false;
}

}  // namespace pd
