// Native file system: POSIX calls on the names' own bytes, which need not be UTF-8 (see
// common/file_name_bytes.h). Links are followed; a folder's identity is its st_dev and
// st_ino. Only regular files are opened (never a FIFO or a device). A path of PATH_MAX
// bytes or more is opened piece by piece, each piece relative to the folder before it.
// Paths and names are converted in buffers each thread keeps, and on Linux a folder is
// read with getdents64 into one of those too, so that listing a folder and opening a file
// allocate nothing for their names once the buffers have grown.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "common/file_name_bytes.h"
#include "search/engine/file_system.h"

namespace pd::search::engine {

namespace {

#if defined(PATH_MAX)
constexpr std::size_t kPathMax = PATH_MAX;
#else
constexpr std::size_t kPathMax = 4096;
#endif

#if defined(O_PATH)
// Enough to open relative to: needs no read right on the folder, as a path would not.
constexpr int kStepOpen = O_PATH;
#else
constexpr int kStepOpen = O_RDONLY;
#endif

// The name's bytes into `out`, reusing its buffer. A name of ASCII alone (most are) is
// its own bytes, as ToFileNameBytes would give them.
void ToFileNameBytesIn(TextView name, std::string& out) {
  out.resize(name.size());
  char16_t any = 0;  // every unit or'ed: past 0x7F when one is not ASCII
  for (std::size_t i = 0; i < name.size(); ++i) {
    any |= name[i];
    out[i] = static_cast<char>(name[i]);
  }
  if (any > 0x7F) out = ToFileNameBytes(name);
}

// Adds a listed name given by its bytes; ASCII alone is widened as FromFileNameBytes would.
void AddName(NameList& names, const char* bytes) {
  constexpr std::size_t kMost = 256;  // a name has at most NAME_MAX (255) bytes
  std::size_t n = std::strlen(bytes);
  bool ascii = n < kMost;
  for (std::size_t i = 0; ascii && i < n; ++i) ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
  if (!ascii) {
    names.push_back(FromFileNameBytes(std::string_view(bytes, n)));
    return;
  }
  char16_t units[kMost];
  for (std::size_t i = 0; i < n; ++i) units[i] = static_cast<unsigned char>(bytes[i]);
  names.push_back(TextView(units, n));
}

// Every open and close takes the one lock of the process's descriptor table in the
// kernel. When the scanning and listing threads do little else (a mask that passes over
// most files, a rare text), a dozen of them queue on it there, where a virtual CPU that
// waits is parked and costly to wake; at most four at a time go in, the others wait here.
class DescriptorGate {
 public:
  DescriptorGate() {
    for (;;) {
      int in = inside_.load(std::memory_order_relaxed);
      if (in < kMost && inside_.compare_exchange_weak(in, in + 1, std::memory_order_acquire))
        return;
      Pause();
    }
  }
  ~DescriptorGate() { inside_.fetch_sub(1, std::memory_order_release); }
  DescriptorGate(const DescriptorGate&) = delete;
  DescriptorGate& operator=(const DescriptorGate&) = delete;

 private:
  static constexpr int kMost = 4;
  static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  static inline std::atomic<int> inside_{0};
};

int GatedOpenAt(int at, const char* name, int flags) {
  DescriptorGate gate;
  return openat(at, name, flags);
}

void GatedClose(int fd) {
  DescriptorGate gate;
  close(fd);
}

// A descriptor, closed when it goes.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1) {
    if (fd_ >= 0) GatedClose(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// A path as the calls take it: its last piece `Name()` relative to the folder `At()`. A
// short path is all of it, relative to the working folder; a long one has its folders
// opened piece by piece, the last of them held open here.
// The bytes are in a buffer of the thread's: one PathAt at a time on a thread.
class PathAt {
 public:
  // False when a folder on the way can't be opened.
  bool Resolve(const Text& path) {
    ToFileNameBytesIn(path, name_);
    at_ = AT_FDCWD;
    if (name_.size() < kPathMax) return true;
    // The last piece keeps its final separators, so that it means what it meant.
    std::size_t stem = name_.find_last_not_of('/');
    std::size_t lastSlash = stem == std::string::npos ? stem : name_.rfind('/', stem);
    if (lastSlash == std::string::npos) return false;  // one name past PATH_MAX: none such
    // The folders up to the last separator, in pieces shorter than PATH_MAX cut at
    // separators.
    const std::size_t end = lastSlash == 0 ? 1 : lastSlash;
    std::size_t pos = 0;
    while (pos < end) {
      std::size_t cut = end;
      if (end - pos >= kPathMax) {
        cut = name_.rfind('/', pos + kPathMax - 1);
        if (cut == std::string::npos || cut <= pos) return false;
      }
      std::string piece = name_.substr(pos, cut - pos);
      int fd = GatedOpenAt(at_, piece.c_str(), O_DIRECTORY | O_CLOEXEC | kStepOpen);
      if (fd < 0) return false;
      folder_.Reset(fd);
      at_ = fd;
      pos = cut;
      // Past every separator: a piece that began with one would start again at the root.
      while (pos < end && name_[pos] == '/') ++pos;
    }
    name_.erase(0, lastSlash + 1);
    return true;
  }
  int At() const { return at_; }
  const char* Name() const { return name_.c_str(); }

 private:
  static std::string& ThreadBytes() {
    thread_local std::string bytes;
    return bytes;
  }

  Fd folder_;
  int at_ = AT_FDCWD;
  std::string& name_ = ThreadBytes();
};

// Reads the file as long as it was at the open: a file that grows meanwhile is read to
// its size then, which saves the last read that would find the end.
class FdByteSource : public ByteSource {
 public:
  FdByteSource(int fd, off_t size) : fd_(fd), left_(size), size_(size) {}
  ~FdByteSource() override { GatedClose(fd_); }
  FdByteSource(const FdByteSource&) = delete;
  FdByteSource& operator=(const FdByteSource&) = delete;
  long long Read(void* buffer, std::size_t n) override {
    if (left_ <= 0) return 0;
    if (static_cast<off_t>(n) > left_) n = static_cast<std::size_t>(left_);
    for (;;) {
      ssize_t r = read(fd_, buffer, n);
      if (r < 0 && errno == EINTR) continue;
      if (r == 0) left_ = 0;
      if (r > 0) left_ -= r;
      return r;
    }
  }
  std::optional<std::uint64_t> Size() const override {
    return static_cast<std::uint64_t>(size_);
  }
  bool Seek(std::uint64_t offset) override {
    if (offset > static_cast<std::uint64_t>(size_)) offset = static_cast<std::uint64_t>(size_);
    if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
    left_ = size_ - static_cast<off_t>(offset);
    return true;
  }
  long long ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override {
    if (offset >= static_cast<std::uint64_t>(size_)) return 0;
    n = static_cast<std::size_t>(
        std::min<std::uint64_t>(n, static_cast<std::uint64_t>(size_) - offset));
    for (;;) {
      ssize_t r = pread(fd_, buffer, n, static_cast<off_t>(offset));
      if (r < 0 && errno == EINTR) continue;
      return r;
    }
  }
  bool ReadsAt() const override { return true; }

 private:
  int fd_;
  off_t left_;
  off_t size_;
};

// Sorts one entry of a listing; DT_LNK and DT_UNKNOWN ask what the entry is (a link is
// what it leads to).
void AddEntry(int dfd, const char* name, unsigned char type, PackedListing& out) {
  if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) return;
  bool isFolder = type == DT_DIR;
  if (type == DT_LNK || type == DT_UNKNOWN) {
    struct stat st;
    isFolder = fstatat(dfd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
  }
  AddName(isFolder ? out.folders : out.files, name);
}

#if defined(__linux__)

// The folder's entries, read straight from the open folder into the thread's buffer (a
// DIR stream would allocate its own at every folder). An error ends the listing, as it
// ends readdir's.
bool ReadEntries(Fd& fd, PackedListing& out) {
  const int dfd = fd.Get();
  constexpr std::size_t kBytes = std::size_t{32} << 10;
  thread_local std::unique_ptr<std::uint64_t[]> buffer;  // aligned as the records are
  if (!buffer) buffer = std::make_unique<std::uint64_t[]>(kBytes / sizeof(std::uint64_t));
  char* bytes = reinterpret_cast<char*>(buffer.get());
  for (;;) {
    ssize_t n = getdents64(dfd, bytes, kBytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(bytes + at);
      AddEntry(dfd, e->d_name, e->d_type, out);
      at += e->d_reclen;
    }
  }
}

#else

bool ReadEntries(Fd& fd, PackedListing& out) {
  DIR* dir = fdopendir(fd.Get());
  if (!dir) return false;
  int dfd = fd.Release();  // the stream owns it now
  while (dirent* e = readdir(dir)) AddEntry(dfd, e->d_name, e->d_type, out);
  closedir(dir);
  return true;
}

#endif

class PosixFileSystem : public FileSystem {
 public:
  char16_t Separator() const override { return u'/'; }

  bool List(const Text& folder, FolderListing& out) override { return ListUnpacked(folder, out); }

  bool ListPacked(const Text& folder, PackedListing& out) override {
    out.clear();
    PathAt path;
    if (!path.Resolve(folder)) return false;
    Fd fd(GatedOpenAt(path.At(), path.Name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) return false;
    return ReadEntries(fd, out);
  }

  bool Identify(const Text& folder, FolderId& out) override {
    PathAt path;
    struct stat st;
    if (!path.Resolve(folder) || fstatat(path.At(), path.Name(), &st, 0) != 0) return false;
    out.volume = static_cast<std::uint64_t>(st.st_dev);
    out.file = static_cast<std::uint64_t>(st.st_ino);
    return true;
  }

  std::unique_ptr<ByteSource> Open(const Text& file) override {
    PathAt path;
    if (!path.Resolve(file)) return nullptr;
    Fd fd(GatedOpenAt(path.At(), path.Name(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid()) return nullptr;
    struct stat st;
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    // O_NONBLOCK kept a FIFO from blocking the open; it does nothing to a regular file.
    return std::make_unique<FdByteSource>(fd.Release(), st.st_size);
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace pd::search::engine
