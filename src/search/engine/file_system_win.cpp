// Windows file system: the W functions on UTF-16 paths. Every call takes the "\\?\" form,
// so names the system would otherwise take for devices ("aux", "com1", "nul.bin") or cut
// ("name.", "name ") are the files of those names, and no device is ever opened; the walk
// itself keeps the paths as the user knows them. Files are opened with full sharing, so a
// file that another program has open for writing or deleting still reads; one that is
// locked fails to open and is passed over.
#include "search/engine/file_system_win.h"

#include "common/handle_win.h"
#include "common/long_path_win.h"
#include "common/wide_win.h"
#include "search/engine/folder_walk.h"

namespace pd::search::engine {

bool FolderIdFromFileIdInfo(const FILE_ID_INFO& info, FolderId& out) {
  static_assert(sizeof info.FileId.Identifier == 16);
  std::uint64_t low = 0, high = 0;
  for (int i = 7; i >= 0; --i) low = (low << 8) | info.FileId.Identifier[i];
  for (int i = 15; i >= 8; --i) high = (high << 8) | info.FileId.Identifier[i];
  if (low == 0 && high == 0) return false;
  out = FolderId{info.VolumeSerialNumber, low, high};
  return true;
}

bool FolderIdFromHandleInfo(const BY_HANDLE_FILE_INFORMATION& info, FolderId& out) {
  std::uint64_t index =
      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  if (index == 0) return false;
  out = FolderId{info.dwVolumeSerialNumber, index, 0};
  return true;
}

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
  std::optional<std::uint64_t> Size() const override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_.get(), &size)) return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
  }
  bool Seek(std::uint64_t offset) override {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file_.get(), to, nullptr, FILE_BEGIN) != 0;
  }
  long long ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override {
    DWORD want = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(file_.get(), buffer, want, &got, &at))
      return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return got;
  }
  bool ReadsAt() const override { return true; }

 private:
  UniqueFile file_;
};

class WinFileSystem : public FileSystem {
 public:
  char16_t Separator() const override { return u'\\'; }

  bool List(const Text& folder, FolderListing& out) override { return ListUnpacked(folder, out); }

  // The names go from the find data straight into the listing's buffers.
  bool ListPacked(const Text& folder, PackedListing& out) override {
    out.clear();
    Text pattern = JoinPath(folder, u"*", Separator());
    WIN32_FIND_DATAW fd;
    UniqueFind find(FindFirstFileExW(VerbatimPath(pattern).c_str(), FindExInfoBasic, &fd,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!find) return false;
    do {
      const wchar_t* name = fd.cFileName;
      if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0))) continue;
      bool isFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      (isFolder ? out.folders : out.files).push_back(AsText(name));
    } while (FindNextFileW(find.get(), &fd));
    return true;
  }

  bool Identify(const Text& folder, FolderId& out) override {
    UniqueFile h(CreateFileW(VerbatimPath(folder).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h) return false;
    FILE_ID_INFO id;
    if (GetFileInformationByHandleEx(h.get(), FileIdInfo, &id, sizeof id))
      return FolderIdFromFileIdInfo(id, out);
    DWORD error = GetLastError();
    if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED) return false;
    // Before Windows 8 and on some file systems: only the 64-bit index.
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h.get(), &info)) return false;
    return FolderIdFromHandleInfo(info, out);
  }

  std::unique_ptr<ByteSource> Open(const Text& file) override {
    UniqueFile h(CreateFileW(VerbatimPath(file).c_str(), GENERIC_READ,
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
