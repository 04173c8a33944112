// Windows file system: the W functions on UTF-16 paths, "\\?\" for long ones. Files are
// opened with full sharing, so a file that another program has open for writing or
// deleting still reads; one that is locked fails to open and is passed over.
#include <windows.h>

#include "common/handle_win.h"
#include "common/wide_win.h"
#include "search/engine/file_system.h"
#include "search/engine/folder_walk.h"
#include "common/long_path_win.h"

namespace pd::search::engine {

namespace {

class FileByteSource : public ByteSource {
 public:
  explicit FileByteSource(UniqueFile file) : file_(std::move(file)) {}
  long long Read(void* buffer, std::size_t n) override {
    DWORD want = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    DWORD got = 0;
    if (!ReadFile(file_.get(), buffer, want, &got, nullptr)) return -1;
    return got;
  }

 private:
  UniqueFile file_;
};

class WinFileSystem : public FileSystem {
 public:
  char16_t Separator() const override { return u'\\'; }

  bool List(const Text& folder, FolderListing& out) override {
    out.folders.clear();
    out.files.clear();
    Text pattern = JoinPath(folder, u"*", Separator());
    WIN32_FIND_DATAW fd;
    UniqueFind find(FindFirstFileExW(ExtendedPath(pattern).c_str(), FindExInfoBasic, &fd,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!find) return false;
    do {
      const wchar_t* name = fd.cFileName;
      if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0))) continue;
      bool isFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      (isFolder ? out.folders : out.files).push_back(ToText(name));
    } while (FindNextFileW(find.get(), &fd));
    return true;
  }

  bool Identify(const Text& folder, FolderId& out) override {
    UniqueFile h(CreateFileW(ExtendedPath(folder).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h) return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h.get(), &info)) return false;
    out.volume = info.dwVolumeSerialNumber;
    out.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
  }

  std::unique_ptr<ByteSource> Open(const Text& file) override {
    UniqueFile h(CreateFileW(ExtendedPath(file).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h) return nullptr;
    if (GetFileType(h.get()) != FILE_TYPE_DISK) return nullptr;
    return std::make_unique<FileByteSource>(std::move(h));
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static WinFileSystem fs;
  return fs;
}

}  // namespace pd::search::engine
