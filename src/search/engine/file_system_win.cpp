// Windows file system: the W functions on UTF-16 paths. Every call takes the "\\?\" form,
// so names the system would otherwise take for devices ("aux", "com1", "nul.bin") or cut
// ("name.", "name ") are the files of those names, and no device is ever opened; the walk
// itself keeps the paths as the user knows them. Files are opened with full sharing, so a
// file that another program has open for writing or deleting still reads; one that is
// locked fails to open and is passed over.
//
// A folder is opened once to be listed and, when asked, identified: its listing gives the
// file numbers of its plain subfolders, which spares the walk opening each of them again
// for its identity. Under Wine every call on a handle is a request to its one server, and
// a folder's identity there also costs a round trip to its mount manager.
#include "search/engine/file_system_win.h"

#include <chrono>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "common/handle_win.h"
#include "common/long_path_win.h"
#include "common/sync.h"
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

FileNumber FileNumberFromListing(const FILE_ID_128& id) {
  std::uint64_t low = 0, high = 0;
  for (int i = 7; i >= 0; --i) low = (low << 8) | id.Identifier[i];
  for (int i = 15; i >= 8; --i) high = (high << 8) | id.Identifier[i];
  if (low == ~std::uint64_t{0} && high == ~std::uint64_t{0}) return {};  // none given
  return FileNumber{low, high};
}

FileNumber FileNumberFromListing(const LARGE_INTEGER& id) {
  const auto n = static_cast<std::uint64_t>(id.QuadPart);
  if (n == ~std::uint64_t{0}) return {};  // none given
  return FileNumber{n, 0};
}

FileNumber NumberForIdentity(DWORD attributes, FileNumber listed,
                             std::span<const FileNumber> driveRoots) {
  const bool plainFolder =
      (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  if (!plainFolder) return {};
  for (const FileNumber& root : driveRoots)
    if (root == listed) return {};
  return listed;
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

bool IdentifyOpen(HANDLE h, FolderId& out) {
  FILE_ID_INFO id;
  if (GetFileInformationByHandleEx(h, FileIdInfo, &id, sizeof id))
    return FolderIdFromFileIdInfo(id, out);
  DWORD error = GetLastError();
  if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED) return false;
  // Before Windows 8 and on some file systems: only the 64-bit index.
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return false;
  return FolderIdFromHandleInfo(info, out);
}

// A listing class the folder's file system does not answer: the next one is asked.
bool NotAnswered(DWORD error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
         error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_LEVEL;
}

bool UnderWine() {
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

// Under Wine a folder's volume serial is that of the drive letter whose root is the
// folder's nearest ancestor, so the root of one drive seen inside another's tree (a
// prefix's drive_c through Z:) has a volume of its own, although its parent lists it as a
// plain folder: the numbers of the drives' roots, which a listing then gives no folder.
// Taken again at most once a second, as often as Wine reads its own table of drives.
class WineDriveRoots {
 public:
  std::shared_ptr<const std::vector<FileNumber>> Numbers() {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mu_);
    if (!numbers_ || now - taken_ > std::chrono::seconds(1)) {
      numbers_ = Take();
      taken_ = now;
    }
    return numbers_;
  }

 private:
  static std::shared_ptr<const std::vector<FileNumber>> Take() {
    auto numbers = std::make_shared<std::vector<FileNumber>>();
    const DWORD drives = GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
      if (!(drives & (DWORD{1} << letter))) continue;
      const wchar_t root[] = {L'\\', L'\\', L'?', L'\\', static_cast<wchar_t>(L'A' + letter),
                              L':', L'\\', 0};
      UniqueFile h(CreateFileW(root, FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
      FolderId id;
      if (h && IdentifyOpen(h.get(), id)) numbers->push_back(FileNumber{id.file, id.fileHigh});
    }
    return numbers;
  }

  Mutex mu_;
  std::shared_ptr<const std::vector<FileNumber>> numbers_;
  std::chrono::steady_clock::time_point taken_;
};

// Adds one listed entry; `number` is the file number the listing gives it (zero: none).
void AddEntry(const wchar_t* name, DWORD nameBytes, DWORD attributes, FileNumber number,
              std::span<const FileNumber> driveRoots, PackedListing& out) {
  const TextView n = AsText(std::wstring_view(name, nameBytes / sizeof(wchar_t)));
  if (n == u".") {
    out.self = number;
    return;
  }
  if (n == u"..") return;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    out.files.push_back(n);
    return;
  }
  out.folders.push_back(n);
  out.folderNumbers.push_back(NumberForIdentity(attributes, number, driveRoots));
}

// Walks the entries of one answer of the listing class, each record `Info`.
template <class Info>
void AddEntries(const unsigned char* at, std::span<const FileNumber> driveRoots,
                PackedListing& out) {
  for (;;) {
    const auto* e = reinterpret_cast<const Info*>(at);
    FileNumber number;
    if constexpr (!std::is_same_v<Info, FILE_FULL_DIR_INFO>)
      number = FileNumberFromListing(e->FileId);
    AddEntry(e->FileName, e->FileNameLength, e->FileAttributes, number, driveRoots, out);
    if (e->NextEntryOffset == 0) return;
    at += e->NextEntryOffset;
  }
}

// Lists the open folder: the 128-bit file numbers where the file system gives them (as
// its identities have them), else the 64-bit ones, else none. The first answer failing
// fails the listing, as FindFirstFile would; a later one ends it, as FindNextFile would.
bool ListOpen(HANDLE h, PackedListing& out) {
  constexpr DWORD kBytes = 64 * 1024;
  // Made for each listing, not kept per thread: with mingw-w64's emulated thread-local
  // storage, a thread_local with a destructor is destroyed after its storage is freed at
  // the thread's end, which frees whatever the heap has put there since. A listing costs
  // far more than the allocation. Words, so that it is aligned as the records are.
  const auto buffer = std::make_unique<std::uint64_t[]>(kBytes / sizeof(std::uint64_t));
  auto* bytes = reinterpret_cast<unsigned char*>(buffer.get());
  std::shared_ptr<const std::vector<FileNumber>> roots;
  if (UnderWine()) {
    static WineDriveRoots wineRoots;
    roots = wineRoots.Numbers();
  }
  const std::span<const FileNumber> driveRoots =
      roots ? std::span<const FileNumber>(*roots) : std::span<const FileNumber>();
  constexpr FILE_INFO_BY_HANDLE_CLASS kClasses[] = {FileIdExtdDirectoryInfo,
                                                    FileIdBothDirectoryInfo,
                                                    FileFullDirectoryInfo};
  std::size_t cls = 0;
  bool first = true;
  for (;;) {
    if (!GetFileInformationByHandleEx(h, kClasses[cls], bytes, kBytes)) {
      const DWORD error = GetLastError();
      if (first && NotAnswered(error) && cls + 1 < std::size(kClasses)) {
        ++cls;
        continue;
      }
      if (first) return false;
      break;
    }
    first = false;
    switch (kClasses[cls]) {
      case FileIdExtdDirectoryInfo:
        AddEntries<FILE_ID_EXTD_DIR_INFO>(bytes, driveRoots, out);
        break;
      case FileIdBothDirectoryInfo:
        AddEntries<FILE_ID_BOTH_DIR_INFO>(bytes, driveRoots, out);
        break;
      default:
        AddEntries<FILE_FULL_DIR_INFO>(bytes, driveRoots, out);
        break;
    }
  }
  if (kClasses[cls] == FileFullDirectoryInfo) {
    // No numbers at all: the walk asks each folder.
    out.self = {};
    out.folderNumbers.clear();
  }
  return true;
}

// Opened with the access and sharing FindFirstFile asks for to list a folder, so that a
// folder lists here when it would list there. CreateFile adds the right to read the
// attributes, which identifying takes (and which the right to list the parent grants).
UniqueFile OpenFolder(const Text& folder) {
  return UniqueFile(CreateFileW(VerbatimPath(folder).c_str(), FILE_LIST_DIRECTORY,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

class WinFileSystem : public FileSystem {
 public:
  char16_t Separator() const override { return u'\\'; }

  bool List(const Text& folder, FolderListing& out) override { return ListUnpacked(folder, out); }

  // The names go from the listing's records straight into the listing's buffers.
  bool ListPacked(const Text& folder, PackedListing& out) override {
    out.clear();
    UniqueFile h = OpenFolder(folder);
    return h && ListOpen(h.get(), out);
  }

  bool ListIdentified(const Text& folder, PackedListing& out, FolderId& id,
                      bool& known) override {
    out.clear();
    known = false;
    UniqueFile h = OpenFolder(folder);
    if (!h) return false;  // not listed: its identity does not matter
    known = IdentifyOpen(h.get(), id);
    return ListOpen(h.get(), out);
  }

  bool Identify(const Text& folder, FolderId& out) override {
    UniqueFile h(CreateFileW(VerbatimPath(folder).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return h && IdentifyOpen(h.get(), out);
  }

  std::unique_ptr<ByteSource> Open(const Text& file) override {
    UniqueFile h(CreateFileW(VerbatimPath(file).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h) return nullptr;
    // Asked, not assumed from the listing: under Wine a Unix FIFO or device (a link to
    // /dev/zero) lists as a plain file. It costs no request of Wine's server beyond the
    // one the first read would make.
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
