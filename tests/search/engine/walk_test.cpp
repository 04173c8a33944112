#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "search/engine/memory_file_system.h"
#include "search/engine/folder_walk.h"
#include "search/engine/thread_start.h"

namespace pd::search::engine::test {
namespace {

std::vector<std::string> Walk(FileSystem& fs, const Text& top, bool tree, unsigned listers = 0,
                              const FileMask& mask = FileMask()) {
  std::vector<std::string> out;
  FileVisitor v = [&](const Text& p) {
    out.push_back(ToUtf8(p));
    return true;
  };
  if (tree) WalkFolderTree(fs, top, v, listers, {}, mask); else SearchFolder(fs, top, v, {}, mask);
  return out;
}

TEST(FolderWalk, SubfoldersLastToFirstEachWithItsSubtreeThenOwnFiles) {
  struct Case {
    const char* name;
    std::vector<const char*> files;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"subfolders last listed first, own files last",
       {"T\\A\\a.txt", "T\\B\\b.txt", "T\\t.txt"},
       {"T\\B\\b.txt", "T\\A\\a.txt", "T\\t.txt"}},
      {"a subfolder's subtree before its own files",
       {"T\\A\\a.txt", "T\\B\\b.txt", "T\\B\\C\\c.txt", "T\\t.txt"},
       {"T\\B\\C\\c.txt", "T\\B\\b.txt", "T\\A\\a.txt", "T\\t.txt"}},
      {"dot folders entered, dot files skipped",
       {"T\\.git\\x", "T\\.hidden", "T\\seen"},
       {"T\\.git\\x", "T\\seen"}},
      {"names sorted regardless of case",
       {"T\\b", "T\\C", "T\\a"},
       {"T\\a", "T\\b", "T\\C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fs;
    for (const char* f : c.files) fs.AddFile(FromUtf8(f), "x");
    EXPECT_EQ(Walk(fs, u"T", true), c.want);
    EXPECT_EQ(Walk(fs, u"T", true, 3), c.want) << "with folders listed ahead";
  }
}

// Listing ahead on several threads never changes the order, on a bushy tree.
TEST(FolderWalk, ListingAheadKeepsTheOrder) {
  MemoryFileSystem fs;
  for (int i = 0; i < 3000; ++i) {
    std::string p = "T";
    for (int k = i; k; k /= 7) p += "\\d" + std::to_string(k % 7);
    fs.AddFile(FromUtf8(p + "\\f" + std::to_string(i)), "");
  }
  auto alone = Walk(fs, u"T", true);
  ASSERT_EQ(alone.size(), 3000u);
  for (unsigned listers : {1u, 4u}) {
    SCOPED_TRACE("listers " + std::to_string(listers));
    EXPECT_EQ(Walk(fs, u"T", true, listers), alone);
  }
}

// The walk as the rules say it, recursively (the trees given to it are shallow).
void ReferenceWalk(FileSystem& fs, const Text& path, std::set<FolderId>& visited,
                   std::vector<std::string>& out) {
  FolderId id;
  bool known = fs.Identify(path, id);
  FolderListing l;
  bool listed = fs.List(path, l);
  if (known && visited.count(id)) return;
  if (!listed) return;
  if (known) visited.insert(id);
  SortNames(l.folders);
  SortNames(l.files);
  for (std::size_t i = l.folders.size(); i-- > 0;)
    ReferenceWalk(fs, JoinPath(path, l.folders[i], u'\\'), visited, out);
  for (const auto& f : l.files)
    if (f[0] != u'.') out.push_back(ToUtf8(JoinPath(path, f, u'\\')));
}

// Random trees: bushy and wide folders, names that differ in case only, dot names, links
// back up (loops), across (the same folder twice) and to nowhere (a folder that can't be
// listed). Every number of listing threads gives the order of the rules, whether the
// listings give the folders' numbers or not.
TEST(FolderWalk, RandomTreesWalkInTheOneOrderWhateverTheListers) {
  const char* names[] = {"a", "B", "b", "c", ".d", "e0", "E0", "f", "G", "z"};
  for (unsigned seed = 1; seed <= 30; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    MemoryFileSystem fs;
    std::vector<Text> folders{u"T"};
    const std::size_t size = seed % 10 == 0 ? 2000 : 20 + pick(300);
    const bool wide = seed % 7 == 0;
    for (std::size_t i = 0; i < size; ++i) {
      const Text& at = folders[wide ? 0 : pick(folders.size())];
      Text name = FromUtf8(names[pick(std::size(names))] + std::to_string(pick(wide ? 500 : 5)));
      switch (pick(10)) {
        case 0: case 1: case 2:
          folders.push_back(at + u"\\" + name);
          fs.AddFolder(folders.back());
          break;
        case 3:
          if (pick(3) == 0) fs.AddLink(at + u"\\l" + name, folders[pick(folders.size())]);
          else if (pick(2) == 0) fs.AddLink(at + u"\\m" + name, u"missing\\" + name);
          break;
        default:
          fs.AddFile(at + u"\\" + name + u".txt", "");
      }
    }
    std::set<FolderId> visited;
    std::vector<std::string> want;
    ReferenceWalk(fs, u"T", visited, want);
    for (ListedNumbers numbers : {ListedNumbers::kNone, ListedNumbers::kRight}) {
      fs.SetListedNumbers(numbers);
      for (unsigned listers = 0; listers <= 8; ++listers) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", listers " + std::to_string(listers) +
                     (numbers == ListedNumbers::kRight ? ", listed numbers" : ""));
        ASSERT_EQ(Walk(fs, u"T", true, listers), want);
      }
    }
  }
}

// A list that is cleared and filled again gives the names of its last filling, each
// exactly, and sorts as a vector of the same names does.
TEST(FolderWalk, PackedNamesReadBackAndSortAsSeparateOnes) {
  struct Fill {
    const char* label;
    std::vector<Text> names;
  };
  const Fill fills[] = {
      {"long names first", {u"a-rather-long-name.txt", u"B", u"b", u"Makefile", u"\u00e9t\u00e9"}},
      {"shorter ones after", {u"z", u"y", u"Y", u"x"}},
      {"one name", {u"only"}},
      {"names that differ in case or length only", {u"ab", u"AB", u"a", u"Ab", u"abc", u"aB"}},
      {"none", {}},
      {"names sharing units", {u"name", u"nam", u"name2", u"NAME", u"na"}},
  };
  NameList list;
  for (const auto& f : fills) {
    SCOPED_TRACE(f.label);
    list.clear();
    for (const auto& n : f.names) list.push_back(n);
    ASSERT_EQ(list.size(), f.names.size());
    EXPECT_EQ(list.empty(), f.names.empty());
    for (std::size_t i = 0; i < f.names.size(); ++i) EXPECT_EQ(Text(list[i]), f.names[i]) << i;
    std::vector<Text> sorted = f.names;
    SortNames(sorted);
    SortNames(list);
    std::vector<Text> got;
    for (std::size_t i = 0; i < list.size(); ++i) got.emplace_back(list[i]);
    EXPECT_EQ(got, sorted);
    // Each name still knows where it was added.
    for (std::size_t i = 0; i < list.size(); ++i) {
      ASSERT_LT(list.AddedAt(i), f.names.size());
      EXPECT_EQ(Text(list[i]), f.names[list.AddedAt(i)]) << i;
    }
  }
}

// A folder far larger than the others, among small ones: the walk gives each of its names
// and the small folders' after it, whoever lists them (a listing thread lets go of the
// buffers such a folder grew).
TEST(FolderWalk, AHugeFolderAmongSmallOnesIsWalkedWhole) {
  MemoryFileSystem fs;
  const int huge = 70000;  // names of 16 units: more units than a listing keeps
  for (int i = 0; i < huge; ++i) {
    std::string n = std::to_string(i);
    fs.AddFile(FromUtf8("T\\m\\" + std::string(16 - n.size(), 'f') + n), "");
  }
  for (const char* f : {"T\\a\\x.txt", "T\\a\\b\\y.txt", "T\\z\\w.txt", "T\\top.txt"})
    fs.AddFile(FromUtf8(f), "");
  std::set<FolderId> visited;
  std::vector<std::string> want;
  ReferenceWalk(fs, u"T", visited, want);
  ASSERT_EQ(want.size(), huge + 4u);
  for (unsigned listers : {0u, 2u}) {
    SCOPED_TRACE("listers " + std::to_string(listers));
    EXPECT_EQ(Walk(fs, u"T", true, listers), want);
  }
}

// A chain of folders, one level a "\d": the depth is in the length of the path, so that
// a tree far deeper than the thread's stack costs the file system nothing to hold.
class ChainFileSystem : public FileSystem {
 public:
  explicit ChainFileSystem(std::size_t depth) : depth_(depth) {}
  char16_t Separator() const override { return u'\\'; }
  bool List(const Text& folder, FolderListing& out) override {
    out = {};
    std::size_t level = (folder.size() - 1) / 2;
    if (level < depth_) out.folders.push_back(u"d");
    if (level == depth_) out.files.push_back(u"leaf");
    if (level == 0) out.files.push_back(u"top");
    return true;
  }
  bool Identify(const Text& folder, FolderId& out) override {
    out = FolderId{1, folder.size()};
    return true;
  }
  std::unique_ptr<ByteSource> Open(const Text&) override { return nullptr; }

 private:
  std::size_t depth_;
};

TEST(FolderWalk, AHundredThousandLevelsDeepWithListersAhead) {
  const std::size_t depth = 100000;
  ChainFileSystem fs(depth);
  for (unsigned listers : {0u, 4u}) {
    SCOPED_TRACE("listers " + std::to_string(listers));
    std::vector<Text> got;
    FileVisitor v = [&](const Text& p) {
      got.push_back(p);
      return true;
    };
    ASSERT_TRUE(WalkFolderTree(fs, u"T", v, listers));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].size(), 1 + 2 * depth + 5);
    EXPECT_EQ(got[0].substr(got[0].size() - 7), u"\\d\\leaf");
    EXPECT_EQ(got[1], u"T\\top");
  }
}

// T holds 1,000 folders of 1,000 files each. Records, at every listing, how many listed
// file names the walk has not given out yet.
class WideFileSystem : public FileSystem {
 public:
  static constexpr int kFolders = 1000, kFiles = 1000;
  std::atomic<long> listedFiles{0}, visitedFiles{0}, mostAhead{0};
  char16_t Separator() const override { return u'\\'; }
  bool List(const Text& folder, FolderListing& out) override {
    out = {};
    if (folder == u"T") {
      for (int i = 0; i < kFolders; ++i) out.folders.push_back(Name(u"a", i));
    } else {
      for (int i = 0; i < kFiles; ++i) out.files.push_back(Name(u"f", i));
      long ahead = (listedFiles += kFiles) - visitedFiles.load();
      for (long m = mostAhead.load(); ahead > m && !mostAhead.compare_exchange_weak(m, ahead);) {
      }
    }
    return true;
  }
  bool Identify(const Text& folder, FolderId& out) override {
    out = FolderId{1, std::hash<Text>{}(folder)};
    return true;
  }
  std::unique_ptr<ByteSource> Open(const Text&) override { return nullptr; }

 private:
  static Text Name(const char16_t* prefix, int i) {
    Text name = prefix;
    name += FromUtf8(std::to_string(i));
    return name;
  }
};

// Listing ahead holds a bounded number of names, however far the listing threads could
// go: the walk here is slow (it yields at every file) and the tree has a million names.
TEST(FolderWalk, ListingAheadHoldsABoundedNumberOfNames) {
  for (unsigned listers : {4u}) {
    SCOPED_TRACE("listers " + std::to_string(listers));
    WideFileSystem fs;
    FileVisitor v = [&](const Text&) {
      ++fs.visitedFiles;
      std::this_thread::yield();
      return true;
    };
    ASSERT_TRUE(WalkFolderTree(fs, u"T", v, listers));
    const long total = long{WideFileSystem::kFolders} * WideFileSystem::kFiles;
    EXPECT_EQ(fs.visitedFiles.load(), total);
    EXPECT_EQ(fs.listedFiles.load(), total) << "every folder listed once";
    EXPECT_LE(fs.mostAhead.load(), total / 8);
  }
}

// A listing that throws (no memory) reaches the caller, whoever listed the folder.
class ThrowingFileSystem : public MemoryFileSystem {
 public:
  bool List(const Text& folder, FolderListing& out) override {
    if (folder.size() >= 4 && folder.substr(folder.size() - 4) == u"boom") throw std::bad_alloc();
    return MemoryFileSystem::List(folder, out);
  }
};

TEST(FolderWalk, AListingThatThrowsIsPassedOnWhateverTheListers) {
  ThrowingFileSystem fs;
  for (int i = 0; i < 50; ++i) fs.AddFile(FromUtf8("T\\a" + std::to_string(i) + "\\x.txt"), "");
  fs.AddFile(u"T\\a7\\boom\\y.txt", "");
  for (unsigned listers = 0; listers <= 8; ++listers) {
    SCOPED_TRACE("listers " + std::to_string(listers));
    std::vector<std::string> out;
    FileVisitor v = [&](const Text& p) {
      out.push_back(ToUtf8(p));
      return true;
    };
    EXPECT_THROW(WalkFolderTree(fs, u"T", v, listers), std::bad_alloc);
    // The files walked before the folder are given out, in order; none after it.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "T\\a8\\x.txt");
  }
}

// A listing that fails passes the folder over, whoever listed it.
TEST(FolderWalk, AFolderThatCantBeListedIsPassedOverWhateverTheListers) {
  MemoryFileSystem fs;
  fs.AddFile(u"T\\a\\x.txt", "");
  fs.AddLink(u"T\\b", u"gone");
  fs.AddFile(u"T\\c\\y.txt", "");
  for (unsigned listers = 0; listers <= 8; ++listers) {
    SCOPED_TRACE("listers " + std::to_string(listers));
    EXPECT_EQ(Walk(fs, u"T", true, listers), (std::vector<std::string>{"T\\c\\y.txt", "T\\a\\x.txt"}));
  }
}

TEST(FolderWalk, SearchFolderTakesOnlyTheFoldersOwnFiles) {
  MemoryFileSystem fs;
  fs.AddFile(u"T\\A\\a.txt", "");
  fs.AddFile(u"T\\z.txt", "");
  fs.AddFile(u"T\\.dot", "");
  fs.AddFile(u"T\\y.txt", "");
  EXPECT_EQ(Walk(fs, u"T", false), (std::vector<std::string>{"T\\y.txt", "T\\z.txt"}));
}

TEST(FolderWalk, ALinkBackIntoTheTreeIsNotWalkedAgain) {
  MemoryFileSystem fs;
  fs.AddFile(u"T\\A\\a.txt", "");
  fs.AddLink(u"T\\A\\loop", u"T");    // a cycle
  fs.AddLink(u"T\\B", u"T\\A");       // a second way to A
  EXPECT_EQ(Walk(fs, u"T", true), (std::vector<std::string>{"T\\B\\a.txt"}));
}

// Numbers given in listings spare asking for the identities of plain folders, and are
// taken only from listings that give each folder the number its identity has: a listing
// without the folder's own entry, or one whose numbers are not the identities', has the
// walk ask every folder as before. The walk is the same every way.
TEST(FolderWalk, NumbersInListingsAreTakenOnlyWhenTheyAreTheIdentities) {
  struct Row {
    const char* label;
    ListedNumbers numbers;
    int identifies;  // the walk alone
  };
  const Row rows[] = {
      {"no numbers: every folder asked", ListedNumbers::kNone, 6},
      {"right numbers: the top and the links asked", ListedNumbers::kRight, 3},
      {"no entry of its own (a root): every folder asked", ListedNumbers::kNoOwn, 6},
      {"numbers other than the identities: every folder asked", ListedNumbers::kOtherThanIds, 6},
      {"one number for all: every folder asked", ListedNumbers::kOneForAll, 6},
  };
  const std::vector<std::string> want = {"T\\C\\D\\d.txt", "T\\B\\a.txt", "T\\t.txt"};
  for (const Row& row : rows) {
    for (unsigned listers : {0u, 3u}) {
      SCOPED_TRACE(std::string(row.label) + ", listers " + std::to_string(listers));
      MemoryFileSystem fs;
      fs.AddFile(u"T\\A\\a.txt", "");
      fs.AddLink(u"T\\A\\loop", u"T");  // back to the top
      fs.AddLink(u"T\\B", u"T\\A");       // a second way to A, walked first
      fs.AddFile(u"T\\C\\D\\d.txt", "");
      fs.AddFile(u"T\\t.txt", "");
      fs.SetListedNumbers(row.numbers);
      EXPECT_EQ(Walk(fs, u"T", true, listers), want);
      if (listers == 0) {
        EXPECT_EQ(fs.identifies.load(), row.identifies);
      }
    }
  }
}

// A folder takes its parent's volume with its listed number: the same number on two
// volumes is two folders.
TEST(FolderWalk, AListedNumberIsOnTheVolumeOfTheFolderListingIt) {
  MemoryFileSystem fs;
  fs.AddFile(u"T\\A\\a.txt", "");
  fs.AddFile(u"X\\B\\b.txt", "");
  fs.AddLink(u"T\\M", u"X");  // a mount point: X is another volume's folder
  fs.Renumber(u"T\\A", 1, 500);
  fs.Renumber(u"X", 2, 900);
  fs.Renumber(u"X\\B", 2, 500);
  fs.SetListedNumbers(ListedNumbers::kRight);
  for (unsigned listers : {0u, 3u}) {
    SCOPED_TRACE("listers " + std::to_string(listers));
    EXPECT_EQ(Walk(fs, u"T", true, listers),
              (std::vector<std::string>{"T\\M\\B\\b.txt", "T\\A\\a.txt"}));
  }
}

// Replaces T\A by another folder (another identity) once T has been listed.
class ReplacingFileSystem : public MemoryFileSystem {
 public:
  bool ListPacked(const Text& folder, PackedListing& out) override {
    bool listed = MemoryFileSystem::ListPacked(folder, out);
    if (folder == u"T") Renumber(u"T\\A", 1, 4242);
    return listed;
  }
};

// A folder replaced between its parent's listing and its own is known by what it is when
// it is listed: reached again through a link walked first, it is not walked twice.
TEST(FolderWalk, AFolderReplacedAfterItsParentWasListedIsAskedWhatItIs) {
  for (unsigned listers : {0u, 3u}) {
    SCOPED_TRACE("listers " + std::to_string(listers));
    ReplacingFileSystem fs;
    fs.AddFile(u"T\\A\\a.txt", "");
    fs.AddLink(u"T\\L", u"T\\A");
    fs.SetListedNumbers(ListedNumbers::kRight);
    EXPECT_EQ(Walk(fs, u"T", true, listers), (std::vector<std::string>{"T\\L\\a.txt"}));
  }
}

TEST(FolderWalk, ADeepTreeDoesNotExhaustTheStack) {
  MemoryFileSystem fs;
  Text path = u"T";
  const int depth = 10000;
  for (int i = 0; i < depth; ++i) path += u"\\d";
  fs.AddFile(path + u"\\leaf", "");
  fs.AddFile(u"T\\top", "");
  auto got = Walk(fs, u"T", true);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].size(), 1 + 2 * depth + 5u);
  EXPECT_EQ(got[1], "T\\top");
}

TEST(FolderWalk, PathsAsTheWalkBuildsThem) {
  struct Case {
    const char* name;
    const char* folder;
    const char* joined;
    const char* top;
  };
  const Case cases[] = {
      {"folder", "C:\\doc", "C:\\doc\\x", "C:\\doc"},
      {"root of a drive keeps one separator", "C:\\", "C:\\x", "C:\\"},
      {"final separator dropped for the top", "C:\\doc\\", "C:\\doc\\x", "C:\\doc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToUtf8(JoinPath(FromUtf8(c.folder), u"x", u'\\')), c.joined);
    EXPECT_EQ(ToUtf8(WalkTopPath(FromUtf8(c.folder), u'\\')), c.top);
  }
}

TEST(FolderWalk, AFolderThatCantBeListedGivesNothing) {
  MemoryFileSystem fs;
  EXPECT_TRUE(Walk(fs, u"missing", true).empty());
  EXPECT_TRUE(Walk(fs, u"missing", false).empty());
}

// Counts its listings, and those begun after the stop was raised.
class CountingFileSystem : public MemoryFileSystem {
 public:
  std::atomic<bool> stopped{false};
  std::atomic<int> lists{0}, afterStop{0};
  bool List(const Text& folder, FolderListing& out) override {
    ++lists;
    if (stopped) ++afterStop;
    return MemoryFileSystem::List(folder, out);
  }
};

TEST(FolderWalk, AStopEndsTheWalkBeforeTheNextFolder) {
  struct Row {
    const char* label;
    unsigned listers;
  };
  for (const Row& row : {Row{"the walk alone", 0}, Row{"one listing thread", 1},
                         Row{"four listing threads", 4}, Row{"eight listing threads", 8}}) {
    SCOPED_TRACE(row.label);
    CountingFileSystem fs;
    for (int a = 0; a < 30; ++a)
      for (int b = 0; b < 30; ++b)
        fs.AddFolder(FromUtf8("T\\a" + std::to_string(a) + "\\b" + std::to_string(b)));
    fs.AddFile(u"T\\last.txt", "x");
    std::vector<Text> files;
    FileVisitor visit = [&](const Text& p) {
      files.push_back(p);
      return true;
    };
    WalkStop stop = [&] {
      if (fs.lists >= 10) fs.stopped = true;
      return fs.stopped.load();
    };
    EXPECT_FALSE(WalkFolderTree(fs, u"T", visit, row.listers, stop));
    EXPECT_TRUE(files.empty());
    if (row.listers == 0) {
      EXPECT_EQ(fs.lists.load(), 10);
    }
    // A listing thread may have been past its look at the stop; none begins another.
    EXPECT_LE(fs.afterStop.load(), static_cast<int>(row.listers) + 1);
  }
}

TEST(FolderWalk, AStopEndsTheFolderSearchBeforeItsListing) {
  CountingFileSystem fs;
  fs.AddFile(u"T\\a.txt", "x");
  std::vector<Text> files;
  FileVisitor visit = [&](const Text& p) {
    files.push_back(p);
    return true;
  };
  EXPECT_FALSE(SearchFolder(fs, u"T", visit, [] { return true; }));
  EXPECT_EQ(fs.lists.load(), 0);
  EXPECT_TRUE(SearchFolder(fs, u"T", visit, [] { return false; }));
  EXPECT_EQ(files, std::vector<Text>{u"T\\a.txt"});
}

// Out of threads: the listing threads made are ended, and the walk reports it.
TEST(FolderWalk, AListingThreadThatCantBeMadeIsReported) {
  MemoryFileSystem fs;
  fs.AddFile(u"T\\a\\x.txt", "x");
  FileVisitor visit = [](const Text&) { return true; };
  for (std::int64_t made : {0, 1, 3}) {
    SCOPED_TRACE("threads made " + std::to_string(made));
    threadStartsLeft = made;
    EXPECT_THROW(WalkFolderTree(fs, u"T", visit, 4), std::system_error);
    threadStartsLeft = std::numeric_limits<std::int64_t>::max();
  }
  EXPECT_TRUE(WalkFolderTree(fs, u"T", visit, 4));
}

// The tree of the mask's walks: folders to leave out at several depths, a folder of one
// name in two places, files of several kinds.
void AddMaskTree(MemoryFileSystem& fs) {
  for (const char* f : {"T\\a.c", "T\\a.h", "T\\b.txt", "T\\x.min.js", "T\\src\\m.c",
                        "T\\src\\gen\\g.c", "T\\src\\gen\\deep\\d.c", "T\\node_modules\\n.c",
                        "T\\lib\\node_modules\\p.c", "T\\lib\\node_modules\\sub\\q.c",
                        "T\\lib\\l.c", "T\\gen\\top.c", "T\\docs\\r.md", "T\\docs\\sub\\s.md",
                        "T\\.git\\config", "T\\.git\\objects\\o.c"})
    fs.AddFile(FromUtf8(f), "x");
}

// The mask leaves the walk's order as it is and takes out what it does not take; a folder
// it leaves out is never listed, whoever lists ahead, and the numbers listings give stay
// with their folders (the walk asks no identity but the top's).
TEST(FolderWalk, TheMaskSiftsTheTreeAndAFolderLeftOutIsNeverListed) {
  struct Case {
    const char* label;
    Text mask;
    std::set<std::string> files;     // all files of the tree but these
    bool only;                       // or: these files only
    std::vector<std::string> unlisted;
  };
  const Case cases[] = {
      {"a folder left out at any depth", u"#node_modules",
       {"T\\node_modules\\n.c", "T\\lib\\node_modules\\p.c", "T\\lib\\node_modules\\sub\\q.c"},
       false,
       {"T\\node_modules", "T\\lib\\node_modules", "T\\lib\\node_modules\\sub"}},
      {"an anchored folder: only that one", u"#src\\gen",
       {"T\\src\\gen\\g.c", "T\\src\\gen\\deep\\d.c"}, false,
       {"T\\src\\gen", "T\\src\\gen\\deep"}},
      {"a name: every folder of that name", u"#GEN",
       {"T\\src\\gen\\g.c", "T\\src\\gen\\deep\\d.c", "T\\gen\\top.c"}, false,
       {"T\\src\\gen", "T\\gen"}},
      {"takes with files and folders left out", u"*.c;*.h;!*.min.js;#node_modules;#.git",
       {"T\\a.c", "T\\a.h", "T\\src\\m.c", "T\\src\\gen\\g.c", "T\\src\\gen\\deep\\d.c",
        "T\\lib\\l.c", "T\\gen\\top.c"},
       true,
       {"T\\node_modules", "T\\lib\\node_modules", "T\\.git", "T\\.git\\objects"}},
      {"anchored files left out: only those directly there", u"!docs\\*.md",
       {"T\\docs\\r.md"}, false, {}},
      {"an anchored take beside a name's", u"docs\\*.md;*.h", {"T\\a.h", "T\\docs\\r.md"}, true, {}},
      {"the empty mask", u"", {}, false, {}},
      {"every name", u"*.*", {}, false, {}},
  };
  MemoryFileSystem plain;
  AddMaskTree(plain);
  const std::vector<std::string> all = Walk(plain, u"T", true);
  std::set<std::string> folders;
  for (const Text& f : plain.Listed()) folders.insert(ToUtf8(f));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + ": " + ToUtf8(c.mask));
    std::vector<std::string> want;
    for (const auto& f : all)
      if (c.files.count(f) == c.only) want.push_back(f);
    ASSERT_EQ(want.size(), c.only ? c.files.size() : all.size() - c.files.size())
        << "every file named is in the tree";
    for (ListedNumbers numbers : {ListedNumbers::kNone, ListedNumbers::kRight}) {
      for (unsigned listers : {0u, 3u}) {
        SCOPED_TRACE("listers " + std::to_string(listers) +
                     (numbers == ListedNumbers::kRight ? ", numbers listed" : ""));
        MemoryFileSystem fs;
        AddMaskTree(fs);
        fs.SetListedNumbers(numbers);
        EXPECT_EQ(Walk(fs, u"T", true, listers, FileMask::Parse(c.mask)), want);
        // Every folder listed once, but those left out and what they hold.
        auto leftOut = [&](const std::string& f) {
          return std::any_of(c.unlisted.begin(), c.unlisted.end(), [&](const std::string& u) {
            return f == u || f.starts_with(u + "\\");
          });
        };
        for (const std::string& u : c.unlisted)
          ASSERT_TRUE(folders.count(u)) << u << " is a folder of the tree";
        std::vector<std::string> wantListed, listed;
        for (const auto& f : folders)
          if (!leftOut(f)) wantListed.push_back(f);
        for (const Text& l : fs.Listed()) listed.push_back(ToUtf8(l));
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, wantListed);
        if (numbers == ListedNumbers::kRight) {
          EXPECT_EQ(fs.identifies.load(), 1);
        }
      }
    }
  }
}

TEST(FolderWalk, TheMaskSiftsAFoldersOwnFiles) {
  struct Case {
    Text mask;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {u"*.c;*.h;!a.h", {"T\\a.c"}},
      {u"\\*.txt", {"T\\b.txt"}},  // anchored at the folder itself
      {u"src\\*.c", {}},           // nothing of the folder's own is below it
      {u"#*", {"T\\a.c", "T\\a.h", "T\\b.txt", "T\\x.min.js"}},
      {u"!*.MIN.JS", {"T\\a.c", "T\\a.h", "T\\b.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.mask));
    MemoryFileSystem fs;
    AddMaskTree(fs);
    EXPECT_EQ(Walk(fs, u"T", false, 0, FileMask::Parse(c.mask)), c.want);
    EXPECT_EQ(fs.Listed(), std::vector<Text>{u"T"});
  }
}

}  // namespace
}  // namespace pd::search::engine::test
