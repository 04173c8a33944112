/*
 * Gives a test a folder of its own under the temporary path and removes it, with its contents,
 * when the object is destroyed. Folder paths here end with a backslash, so that names and the
 * search pattern can be appended directly. The free functions at the end read back what the code
 * under test left on disk.
 */
#include "support/test_folder.h"

#include <shellapi.h>

#include <stdexcept>

#include "common/handle_win.h"

namespace pd::test {

namespace {
// Deletes depth first, because RemoveDirectoryW takes only an empty folder.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((folder + L"*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring full = folder + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full + L"\\");
      } else {
        // DeleteFileW refuses a read-only file, so the attributes are reset first.
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(h, &fd));
    // The search handle is closed before the folder is removed, since an open one can keep it in
    // use.
    FindClose(h);
  }
  RemoveDirectoryW(folder.c_str());
}
}  // namespace

TestFolder::TestFolder() {
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  static unsigned counter = 0;
  for (;;) {
    path_ = std::wstring(temp) + L"pdtest_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(++counter) + L"\\";
    if (CreateDirectoryW(path_.c_str(), nullptr)) break;
    // A name left over from an earlier process with the same id only moves the counter on; with id
    // 812, "pdtest_812_1" taken leads to "pdtest_812_2".
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("no test folder");
  }
}

TestFolder::~TestFolder() { RemoveTree(path_); }

std::wstring TestFolder::MakeFolder(std::wstring_view relative) const {
  std::wstring full = path_;
  for (std::size_t i = 0; i <= relative.size(); ++i) {
    // Creates each level from the top: "a\b" makes "a" at i = 1 and "a\b" at i = 3. A level that
    // exists already just fails, unnoticed.
    if (i == relative.size() || relative[i] == L'\\') {
      CreateDirectoryW((path_ + std::wstring(relative.substr(0, i))).c_str(), nullptr);
    }
  }
  return full + std::wstring(relative) + L"\\";
}

std::wstring TestFolder::WriteFile(std::wstring_view relative, std::string_view bytes) const {
  std::size_t slash = relative.rfind(L'\\');
  if (slash != std::wstring_view::npos) MakeFolder(relative.substr(0, slash));
  std::wstring full = path_ + std::wstring(relative);
  UniqueFile f(CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) throw std::runtime_error("cannot write test file");
  DWORD written = 0;
  // The "::" is needed because the member of the same name hides the Windows function.
  if (!bytes.empty()) ::WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  return full;
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ReadFileBytes(const std::wstring& path, std::string& bytes) {
  UniqueFile f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return false;
  bytes.clear();
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(f.get(), buf, sizeof buf, &got, nullptr) && got > 0) bytes.append(buf, got);
  return true;
}

// A missing folder gives an empty set, just as an empty one does.
std::set<std::wstring> FolderNames(const std::wstring& folder) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW fd;
  UniqueFind find(FindFirstFileW((folder + L"*").c_str(), &fd));
  if (!find) return names;
  do {
    std::wstring name = fd.cFileName;
    if (name != L"." && name != L"..") names.insert(name);
  } while (FindNextFileW(find.get(), &fd));
  return names;
}

}  // namespace pd::test
