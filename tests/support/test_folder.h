#pragma once
// A fresh folder under the temporary folder for one test, removed with all it holds.
#include <windows.h>

#include <set>
#include <string>
#include <string_view>

namespace pd::test {

class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // The folder's path, ending in "\".
  const std::wstring& path() const { return path_; }
  // Makes a file with these bytes (folders on the way are made too); gives its path.
  std::wstring WriteFile(std::wstring_view relative, std::string_view bytes = {}) const;
  std::wstring MakeFolder(std::wstring_view relative) const;

 private:
  std::wstring path_;
};

bool FileExists(const std::wstring& path);
// The file's bytes, or std::nullopt-like empty plus false when it can't be read.
bool ReadFileBytes(const std::wstring& path, std::string& bytes);
// The names of what the folder (a path ending in "\") holds, without "." and "..".
std::set<std::wstring> FolderNames(const std::wstring& folder);

}  // namespace pd::test
