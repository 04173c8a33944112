// The search engine on real native trees that only the POSIX calls can reach: names that
// are not valid UTF-8 and paths longer than PATH_MAX. Every file that `find` lists must
// be found, under its exact bytes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/file_name_bytes.h"
#include "search/engine/file_system.h"
#include "search/engine/matcher_helpers.h"
#include "search/results/result_entry.h"
#include "search/engine/search_run.h"

namespace pd::search::engine::test {
namespace {

#if defined(PATH_MAX)
constexpr std::size_t kPathMax = PATH_MAX;
#else
constexpr std::size_t kPathMax = 4096;
#endif

// Removes the entry `name` of the folder `parent` with all it holds, relative to
// descriptors so that depth and length do not matter.
void RemoveAt(int parent, const std::string& name) {
  struct stat st;
  if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlinkat(parent, name.c_str(), 0);
    return;
  }
  int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0) {
    std::vector<std::string> names;
    if (DIR* dir = fdopendir(fd)) {
      while (dirent* e = readdir(dir)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
      }
      for (const auto& n : names) RemoveAt(dirfd(dir), n);
      closedir(dir);
    } else {
      close(fd);
    }
  }
  unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// A fresh folder under the temporary folder, removed with all it holds afterwards; files
// and folders are made relative to descriptors, and each file's full byte path is kept.
class ByteTree {
 public:
  ByteTree() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pdsearch_names_XXXXXX";
    if (mkdtemp(pattern.data())) root_ = pattern;
  }
  ~ByteTree() {
    if (root_.empty()) return;
    std::size_t slash = root_.rfind('/');
    int parent = open(root_.substr(0, slash == 0 ? 1 : slash).c_str(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return;
    RemoveAt(parent, root_.substr(slash + 1));
    close(parent);
  }
  ByteTree(const ByteTree&) = delete;
  ByteTree& operator=(const ByteTree&) = delete;

  const std::string& Root() const { return root_; }
  const std::set<std::string>& Files() const { return files_; }

  // A descriptor of the root, for MakeFolder and WriteFile.
  int OpenRoot() const { return open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }
  // Makes the folder `name` in the folder `parent` and opens it.
  static int MakeFolder(int parent, const std::string& name) {
    if (mkdirat(parent, name.c_str(), 0755) != 0) return -1;
    return openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  bool WriteFile(int parent, const std::string& parentPath, const std::string& name,
                 const std::string& bytes) {
    int fd = openat(parent, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (ok) files_.insert(parentPath + "/" + name);
    return ok;
  }

 private:
  std::string root_;
  std::set<std::string> files_;
};

// What `find TOP -type f` lists, as byte paths.
std::set<std::string> FindFiles(const std::string& top) {
  std::set<std::string> out;
  std::string command = "find '" + top + "' -type f -print0";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  std::string path;
  for (int c; (c = fgetc(p)) != EOF;) {
    if (c == 0) {
      out.insert(path);
      path.clear();
    } else {
      path.push_back(static_cast<char>(c));
    }
  }
  pclose(p);
  return out;
}

struct Hits {
  std::map<std::string, int> byPath;  // byte path -> number of hit lines
  std::vector<std::string> badEntries;
};

Hits SearchTree(const std::string& top, const Text& text) {
  AbortFlag abort{0};
  Hits hits;
  SearchSink sink;
  sink.hits = [&](const Text& file, HitBatch& batch) {
    std::vector<Text> entries;
    batch.ForEachHit([&](std::uint64_t line, std::uint64_t column, TextView lineText) {
      entries.push_back(ResultEntry(file, line, column, lineText));
    });
    for (const auto& e : entries) {
      std::optional<Text> path = HitPath(e);
      if (!path || e.substr(path->size()) != u" //(1):{1}" + text)
        hits.badEntries.push_back(ToFileNameBytes(e));
      else
        ++hits.byPath[ToFileNameBytes(*path)];
    }
  };
  SearchRun run({PlaceKind::Tree, FromFileNameBytes(top), text, {1}, 3}, abort);
  EXPECT_EQ(run.Run(sink), RunEnd::Finished);
  return hits;
}

// A byte path for a failure message: its length and its end, other bytes than printable
// ASCII in hex.
std::string Show(const std::string& path) {
  std::string out = std::to_string(path.size()) + " bytes, ...";
  for (unsigned char c : path.substr(path.size() > 40 ? path.size() - 40 : 0)) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// The paths of `a` that are not in `b`, for a failure message.
std::string Missing(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::string out;
  int n = 0;
  for (const auto& p : a) {
    if (b.count(p)) continue;
    if (++n <= 8) out += "\n  " + Show(p);
  }
  return std::to_string(n) + out;
}

std::set<std::string> Keys(const std::map<std::string, int>& m) {
  std::set<std::string> out;
  for (const auto& [k, v] : m) out.insert(k);
  return out;
}

TEST(PosixNames, NamesThatAreNotUtf8AndPathsPastPathMaxAreAllFound) {
  ByteTree tree;
  ASSERT_FALSE(tree.Root().empty()) << "can't make a temporary folder";
  const std::string& top = tree.Root();
  const std::string content = "hit";
  int root = tree.OpenRoot();
  ASSERT_GE(root, 0);

  // Names at the top that FromUtf8 can't carry, and a valid one beside them.
  struct Name {
    const char* label;
    std::string bytes;
  };
  const Name names[] = {
      {"stray bytes", "bad\xFF\xFE.txt"},
      {"Latin-1", "\xE9t\xE9.txt"},
      {"the same in UTF-8", "\xC3\xA9t\xC3\xA9.txt"},
      {"encoded surrogate", "\xED\xA0\x80.txt"},
      {"cut sequence", "cut\xE6\x97"},
  };
  for (const auto& n : names) {
    SCOPED_TRACE(n.label);
    EXPECT_TRUE(tree.WriteFile(root, top, n.bytes, content));
  }
  // A folder whose name is not UTF-8, with a file inside.
  int odd = ByteTree::MakeFolder(root, "dir\x80\xC0");
  ASSERT_GE(odd, 0);
  EXPECT_TRUE(tree.WriteFile(odd, top + "/dir\x80\xC0", "in\xFF.txt", content));
  close(odd);

  // A chain of folders to past twice PATH_MAX, with a file at every level, files whose
  // paths are PATH_MAX - 1, PATH_MAX and PATH_MAX + 1 bytes long, and at the bottom a
  // folder and a file with names that are not UTF-8.
  const std::string step(100, 'd');
  std::string path = top;
  int fd = ByteTree::MakeFolder(root, "deep");
  path += "/deep";
  ASSERT_GE(fd, 0);
  bool edges = false;
  while (path.size() < 2 * kPathMax + 200) {
    int next = ByteTree::MakeFolder(fd, step);
    close(fd);
    fd = next;
    path += "/" + step;
    ASSERT_GE(fd, 0) << path.size();
    EXPECT_TRUE(tree.WriteFile(fd, path, "f.txt", content)) << path.size();
    if (!edges && path.size() + 250 >= kPathMax) {
      for (std::size_t length : {kPathMax - 1, kPathMax, kPathMax + 1})
        EXPECT_TRUE(tree.WriteFile(fd, path, std::string(length - path.size() - 1, 'e'), content));
      edges = true;
    }
  }
  int last = ByteTree::MakeFolder(fd, "\xFE\xFF");
  close(fd);
  ASSERT_GE(last, 0);
  EXPECT_TRUE(tree.WriteFile(last, path + "/\xFE\xFF", "leaf\xE9.txt", content));
  close(last);
  close(root);
  ASSERT_TRUE(edges);

  std::set<std::string> listed = FindFiles(top);
  ASSERT_EQ(listed.size(), tree.Files().size()) << "find does not list what was made";
  ASSERT_TRUE(listed == tree.Files()) << "find does not list what was made";

  Hits hits = SearchTree(top, u"hit");
  EXPECT_TRUE(hits.badEntries.empty()) << hits.badEntries.size() << " entries not as made";
  std::set<std::string> found = Keys(hits.byPath);
  std::size_t foundOfListed = 0;
  for (const auto& f : listed) foundOfListed += found.count(f);
  std::printf("files listed by find: %zu, found by the search: %zu\n", listed.size(),
              foundOfListed);
  EXPECT_EQ(foundOfListed, listed.size()) << "not found: " << Missing(listed, found);
  EXPECT_EQ(found.size(), foundOfListed) << "found but not listed: " << Missing(found, listed);
  for (const auto& [p, n] : hits.byPath) EXPECT_EQ(n, 1) << Show(p);
}


// The file system calls themselves on paths past PATH_MAX, against what the descriptors
// of the same folders say.
TEST(PosixNames, LongPathsAreListedIdentifiedAndOpenedAsShortOnes) {
  ByteTree tree;
  ASSERT_FALSE(tree.Root().empty()) << "can't make a temporary folder";
  int root = tree.OpenRoot();
  ASSERT_GE(root, 0);
  std::string path = tree.Root();
  int fd = dup(root);
  close(root);
  const std::string step(200, 'n');
  while (path.size() < kPathMax + 300) {
    int next = ByteTree::MakeFolder(fd, step);
    close(fd);
    fd = next;
    path += "/" + step;
    ASSERT_GE(fd, 0) << path.size();
  }
  ASSERT_TRUE(tree.WriteFile(fd, path, "f\xFF.txt", "hit"));
  int sub = ByteTree::MakeFolder(fd, "sub");
  ASSERT_GE(sub, 0);
  ASSERT_EQ(mkfifoat(fd, "fifo", 0600), 0);
  ASSERT_EQ(symlinkat("f\xFF.txt", fd, "link"), 0);
  struct stat folderStat, subStat;
  ASSERT_EQ(fstat(fd, &folderStat), 0);
  ASSERT_EQ(fstat(sub, &subStat), 0);
  close(sub);
  close(fd);

  FileSystem& fs = SystemFileSystem();
  // The same folder written with doubled and final separators.
  std::string doubled = path;
  doubled.insert(doubled.rfind('/'), "/");
  for (const std::string& spelling : {path, path + "/", doubled, path + "//"}) {
    SCOPED_TRACE(Show(spelling));
    FolderListing listing;
    ASSERT_TRUE(fs.List(FromFileNameBytes(spelling), listing));
    std::set<std::string> folders, files;
    for (const auto& n : listing.folders) folders.insert(ToFileNameBytes(n));
    for (const auto& n : listing.files) files.insert(ToFileNameBytes(n));
    EXPECT_EQ(folders, (std::set<std::string>{"sub"}));
    EXPECT_EQ(files, (std::set<std::string>{"f\xFF.txt", "fifo", "link"}));
    FolderId id;
    ASSERT_TRUE(fs.Identify(FromFileNameBytes(spelling), id));
    EXPECT_EQ(id.volume, static_cast<std::uint64_t>(folderStat.st_dev));
    EXPECT_EQ(id.file, static_cast<std::uint64_t>(folderStat.st_ino));
  }
  FolderId subId;
  ASSERT_TRUE(fs.Identify(FromFileNameBytes(path + "/sub"), subId));
  EXPECT_EQ(subId.file, static_cast<std::uint64_t>(subStat.st_ino));
  EXPECT_FALSE(fs.Identify(FromFileNameBytes(path + "/none"), subId));

  struct Case {
    const char* name;
    std::string path;
    bool opens;
  };
  const Case cases[] = {
      {"a file", path + "/f\xFF.txt", true},
      {"a link to a file", path + "/link", true},
      {"a file after doubled separators", doubled + "/f\xFF.txt", true},
      {"a file with a final separator", path + "/f\xFF.txt/", false},
      {"a folder", path + "/sub", false},
      {"a FIFO", path + "/fifo", false},
      {"a missing file", path + "/none", false},
      {"the name with its bytes lost", path + "/f\xEF\xBF\xBD.txt", false},
      {"a missing folder on the way", tree.Root() + "/none" + path.substr(tree.Root().size()) +
                                          "/f\xFF.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(c.path.size(), kPathMax);
    std::unique_ptr<ByteSource> source = fs.Open(FromFileNameBytes(c.path));
    EXPECT_EQ(source != nullptr, c.opens);
    if (!source) continue;
    char buffer[8];
    EXPECT_EQ(source->Read(buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "hit");
  }
}

// Folder after folder listed into one listing, as the walk's threads do, and files opened
// one after the other on one thread: each listing holds just its folder's names, with the
// exact bytes whether the names are ASCII or not, and in the order the vector listing
// gives; each open reaches the file of its own path, however long the one before.
TEST(PosixNames, OneListingAndOneThreadServeFolderAfterFolder) {
  ByteTree tree;
  ASSERT_FALSE(tree.Root().empty()) << "can't make a temporary folder";
  int root = tree.OpenRoot();
  ASSERT_GE(root, 0);
  const std::string top = tree.Root();
  struct Folder {
    const char* label;
    std::string name;
    std::vector<std::string> files;
    std::vector<std::string> folders;
  };
  std::vector<std::string> many;  // more entries than one read of the folder takes
  for (int i = 0; i < 3000; ++i) many.push_back("entry-number-" + std::to_string(i));
  const Folder folders[] = {
      {"long and not ASCII names", "first",
       {std::string(255, 'a'), "\xE9t\xE9.txt", "\xC3\xA9t\xC3\xA9.txt", "bad\xFF", "link"},
       {"sub", "dir\x80", "folderlink"}},
      {"short names after long ones", "second", {"x", "y"}, {"z"}},
      {"nothing in it", "third", {}, {}},
      {"thousands of names", "fourth", many, {}},
      {"names of one unit after", "fifth", {"q"}, {}},
  };
  for (const auto& f : folders) {
    SCOPED_TRACE(f.label);
    int fd = ByteTree::MakeFolder(root, f.name);
    ASSERT_GE(fd, 0);
    for (const auto& n : f.files) {
      if (n == "link") continue;  // made below
      ASSERT_TRUE(tree.WriteFile(fd, top + "/" + f.name, n, n));
    }
    for (const auto& n : f.folders) {
      if (n == "folderlink") continue;
      ASSERT_EQ(mkdirat(fd, n.c_str(), 0755), 0);
    }
    if (f.name == "first") {
      ASSERT_EQ(symlinkat("bad\xFF", fd, "link"), 0);
      ASSERT_EQ(symlinkat("sub", fd, "folderlink"), 0);
    }
    close(fd);
  }
  close(root);

  FileSystem& fs = SystemFileSystem();
  PackedListing packed;
  for (const auto& f : folders) {
    SCOPED_TRACE(f.label);
    const Text folder = FromFileNameBytes(top + "/" + f.name);
    ASSERT_TRUE(fs.ListPacked(folder, packed));
    FolderListing listing;
    ASSERT_TRUE(fs.List(folder, listing));
    auto texts = [](const NameList& names) {
      std::vector<Text> out;
      for (std::size_t i = 0; i < names.size(); ++i) out.emplace_back(names[i]);
      return out;
    };
    EXPECT_EQ(texts(packed.folders), listing.folders);
    EXPECT_EQ(texts(packed.files), listing.files);
    auto expected = [](std::vector<std::string> bytes) {
      std::vector<Text> out;
      for (const auto& b : bytes) out.push_back(FromFileNameBytes(b));
      std::sort(out.begin(), out.end());
      return out;
    };
    auto sorted = [](std::vector<Text> v) {
      std::sort(v.begin(), v.end());
      return v;
    };
    EXPECT_EQ(sorted(texts(packed.files)), expected(f.files));
    EXPECT_EQ(sorted(texts(packed.folders)), expected(f.folders));
  }
  EXPECT_FALSE(fs.ListPacked(FromFileNameBytes(top + "/none"), packed));
  EXPECT_TRUE(packed.folders.empty() && packed.files.empty());

  // Each file holds its own name; opened longest first, then shorter, ASCII or not.
  const std::string opens[] = {
      "first/" + std::string(255, 'a'), "second/x", "first/\xE9t\xE9.txt", "fifth/q",
      "first/\xC3\xA9t\xC3\xA9.txt", "first/link", "fourth/entry-number-2999"};
  for (const auto& o : opens) {
    SCOPED_TRACE(Show(o));
    std::unique_ptr<ByteSource> source = fs.Open(FromFileNameBytes(top + "/" + o));
    ASSERT_TRUE(source);
    std::string want = o == "first/link" ? "bad\xFF" : o.substr(o.find('/') + 1);
    std::string got(want.size() + 1, '\0');
    ASSERT_EQ(source->Read(got.data(), got.size()), static_cast<long long>(want.size()));
    got.resize(want.size());
    EXPECT_EQ(got, want);
  }
}

}  // namespace
}  // namespace pd::search::engine::test
