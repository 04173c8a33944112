#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "search/engine/memory_file_system.h"
#include "search/engine/folder_walk.h"
#include "search/engine/thread_start.h"

namespace pd::search::engine::test {
namespace {

std::vector<std::string> Walk(FileSystem& fs, const Text& top, bool tree, unsigned listers = 0) {
  std::vector<std::string> out;
  FileVisitor v = [&](const Text& p) {
    out.push_back(ToUtf8(p));
    return true;
  };
  if (tree) WalkFolderTree(fs, top, v, listers); else SearchFolder(fs, top, v);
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
  for (const Row& row : {Row{"the walk alone", 0}, Row{"four listing threads", 4}}) {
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

}  // namespace
}  // namespace pd::search::engine::test
