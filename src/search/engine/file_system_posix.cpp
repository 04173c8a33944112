// Native file system: POSIX calls on UTF-8 paths. Links are followed; a folder's identity
// is its st_dev and st_ino. Only regular files are opened (never a FIFO or a device).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "search/engine/file_system.h"

namespace pd::search::engine {

namespace {

// Reads the file as long as it was at the open: a file that grows meanwhile is read to
// its size then, which saves the last read that would find the end.
class FdByteSource : public ByteSource {
 public:
  FdByteSource(int fd, off_t size) : fd_(fd), left_(size) {}
  ~FdByteSource() override { close(fd_); }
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

 private:
  int fd_;
  off_t left_;
};

class PosixFileSystem : public FileSystem {
 public:
  char16_t Separator() const override { return u'/'; }

  bool List(const Text& folder, FolderListing& out) override {
    out.folders.clear();
    out.files.clear();
    DIR* dir = opendir(ToUtf8(folder).c_str());
    if (!dir) return false;
    int dfd = dirfd(dir);
    while (dirent* e = readdir(dir)) {
      const char* name = e->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      bool isFolder = e->d_type == DT_DIR;
      if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
        struct stat st;
        isFolder = fstatat(dfd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
      }
      (isFolder ? out.folders : out.files).push_back(FromUtf8(name));
    }
    closedir(dir);
    return true;
  }

  bool Identify(const Text& folder, FolderId& out) override {
    struct stat st;
    if (stat(ToUtf8(folder).c_str(), &st) != 0) return false;
    out.volume = static_cast<std::uint64_t>(st.st_dev);
    out.file = static_cast<std::uint64_t>(st.st_ino);
    return true;
  }

  std::unique_ptr<ByteSource> Open(const Text& file) override {
    int fd = open(ToUtf8(file).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return nullptr;
    }
    // O_NONBLOCK kept a FIFO from blocking the open; it does nothing to a regular file.
    return std::make_unique<FdByteSource>(fd, st.st_size);
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace pd::search::engine
