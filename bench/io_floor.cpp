// The I/O floor of a tree search: every file the search would scan, opened, read whole
// and closed, by N threads taking folders from one shared stack, in no order and with
// nothing matched. What is a file and what is a folder comes from the engine's file
// system (links followed, a folder reached twice listed once, names beginning with "."
// skipped for files only), so the file set is the search's own.
//   io_floor [--threads N] PATH            reads; prints the file and byte counts
//   io_floor --list PATH                   the files it would read, one a line
//   io_floor --walk-list PATH              the engine's ordered walk, one a line
//   io_floor [--threads N] --split FILE     one file read in N ranges at once, as the
//                                           search reads a large file in pieces
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/text.h"
#include "search/engine/file_system.h"
#include "search/engine/folder_walk.h"

namespace {

using namespace pd::search::engine;

struct Shared {
  FileSystem& fs;
  std::mutex m;
  std::condition_variable cv;
  std::vector<pd::Text> folders;
  std::set<FolderId> seen;
  std::size_t busy = 0;  // threads holding a folder they are still listing
  std::atomic<std::uint64_t> files{0}, bytes{0};
  bool list = false;
  std::mutex out;
};

// Reads the file whole into the thread's buffer (reused, never cleared).
std::uint64_t ReadWhole(const std::string& path, std::vector<char>& buffer) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::uint64_t total = 0;
  for (;;) {
    ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got <= 0) break;
    total += static_cast<std::uint64_t>(got);
  }
  close(fd);
  return total;
}

void Worker(Shared& s) {
  std::vector<char> buffer(1 << 20);
  FolderListing listing;
  const char16_t sep = s.fs.Separator();
  for (;;) {
    pd::Text folder;
    {
      std::unique_lock lock(s.m);
      s.cv.wait(lock, [&] { return !s.folders.empty() || s.busy == 0; });
      if (s.folders.empty()) return;
      folder = std::move(s.folders.back());
      s.folders.pop_back();
      ++s.busy;
    }
    listing.folders.clear();
    listing.files.clear();
    if (s.fs.List(folder, listing)) {
      std::vector<pd::Text> fresh;
      for (const pd::Text& name : listing.folders) {
        pd::Text sub = JoinPath(folder, name, sep);
        FolderId id;
        if (!s.fs.Identify(sub, id)) continue;
        std::lock_guard lock(s.m);
        if (s.seen.insert(id).second) fresh.push_back(std::move(sub));
      }
      if (!fresh.empty()) {
        std::lock_guard lock(s.m);
        for (auto& f : fresh) s.folders.push_back(std::move(f));
        s.cv.notify_all();
      }
      for (const pd::Text& name : listing.files) {
        if (!name.empty() && name[0] == u'.') continue;
        std::string path = pd::ToUtf8(JoinPath(folder, name, sep));
        if (s.list) {
          std::lock_guard lock(s.out);
          std::printf("%s\n", path.c_str());
          continue;
        }
        s.bytes += ReadWhole(path, buffer);
        ++s.files;
      }
    }
    std::lock_guard lock(s.m);
    if (--s.busy == 0 && s.folders.empty()) s.cv.notify_all();
  }
}

// The file read in `threads` ranges at once, each by its own descriptor and buffer.
std::uint64_t ReadSplit(const std::string& path, unsigned threads) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  std::atomic<std::uint64_t> total{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      std::uint64_t from = size * t / threads, to = size * (t + 1) / threads;
      int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return;
      std::vector<char> buffer(1 << 20);
      for (std::uint64_t at = from; at < to;) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), to - at));
        ssize_t got = pread(fd, buffer.data(), want, static_cast<off_t>(at));
        if (got <= 0) break;
        at += static_cast<std::uint64_t>(got);
        total += static_cast<std::uint64_t>(got);
      }
      close(fd);
    });
  }
  for (auto& t : pool) t.join();
  return total;
}

int Usage() {
  std::fprintf(stderr, "usage: io_floor [--threads N] [--list | --walk-list | --split] PATH\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = std::thread::hardware_concurrency();
  bool list = false, walkList = false, split = false;
  std::string top;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--threads" && i + 1 < argc) {
      threads = static_cast<unsigned>(std::atoi(argv[++i]));
    } else if (a == "--list") {
      list = true;
    } else if (a == "--walk-list") {
      walkList = true;
    } else if (a == "--split") {
      split = true;
    } else if (top.empty() && !a.starts_with("--")) {
      top = a;
    } else {
      return Usage();
    }
  }
  if (top.empty() || threads < 1) return Usage();
  if (split) {
    std::printf("1 file, %llu bytes\n", static_cast<unsigned long long>(ReadSplit(top, threads)));
    return 0;
  }
  FileSystem& fs = SystemFileSystem();
  pd::Text root = WalkTopPath(pd::FromUtf8(top), fs.Separator());
  if (walkList) {
    WalkFolderTree(fs, root, [](const pd::Text& path) {
      std::printf("%s\n", pd::ToUtf8(path).c_str());
      return true;
    });
    return 0;
  }
  Shared s{fs};
  s.list = list;
  FolderId id;
  if (fs.Identify(root, id)) s.seen.insert(id);
  s.folders.push_back(root);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(Worker, std::ref(s));
  for (auto& t : pool) t.join();
  if (!list)
    std::printf("%llu files, %llu bytes\n", static_cast<unsigned long long>(s.files.load()),
                static_cast<unsigned long long>(s.bytes.load()));
  return 0;
}
