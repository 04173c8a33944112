#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "common/codepage.h"
#include "search/engine/folder_walk.h"
#include "search/engine/matcher_helpers.h"
#include "search/engine/memory_file_system.h"
#include "search/engine/reference_ssf.h"
#include "search/engine/search_run.h"
#include "search/engine/thread_start.h"

namespace pd::search::engine::test {
namespace {

struct Collected {
  std::vector<std::string> entries;
  std::vector<std::string> scanned;
};

Collected RunOn(FileSystem& fs, SearchRequest req, const AbortFlag& abort, RunEnd* end = nullptr) {
  Collected c;
  SearchSink sink;
  sink.scanning = [&](const Text& p) { c.scanned.push_back(ToUtf8(p)); };
  sink.hits = [&](const Text& file, HitBatch& hits) { AppendEntries(file, hits, c.entries); };
  SearchRun run(std::move(req), abort, fs);
  RunEnd e = run.Run(sink);
  if (end) *end = e;
  return c;
}

// The run with any number of threads gives what a one-file-at-a-time loop gives.
TEST(SearchRun, OrderIsTheWalksWhateverTheThreads) {
  MemoryFileSystem fs;
  std::vector<std::string> want;
  for (int i = 0; i < 300; ++i) {
    std::string body;
    for (int k = 0; k < (i * 7) % 23; ++k) body += (k % 3 ? "xx ab ab\r\n" : "none\n");
    if (i % 50 == 0) body = std::string(300000, 'a') + "ab";  // a big one among small ones
    fs.AddFile(FromUtf8("T\\d" + std::to_string(i % 9) + "\\f" + std::to_string(i)), body);
  }
  FileVisitor v = [&](const Text& p) {
    auto src = fs.Open(p);
    std::string bytes;
    char buf[4096];
    for (long long r; (r = src->Read(buf, sizeof buf)) > 0;) bytes.append(buf, r);
    for (auto& e : ReferenceSsf(p, ReferenceDecode(bytes, 65536), u"ab", 1, kMaxLineText))
      want.push_back(ToUtf8(e));
    return true;
  };
  WalkFolderTree(fs, u"T", v);
  ASSERT_FALSE(want.empty());
  for (unsigned threads : {1u, 2u, 8u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    AbortFlag abort{0};
    RunEnd end;
    auto got = RunOn(fs, {PlaceKind::Tree, u"T", u"ab", 1, threads}, abort, &end);
    EXPECT_EQ(end, RunEnd::Finished);
    EXPECT_EQ(got.entries, want);
    EXPECT_EQ(got.scanned.size(), 300u);
  }
}

// Runs out of memory when it lists the folder failAt; counts its listings and raises
// `abort` once it has made stopAfter of them.
class TroubledFileSystem : public MemoryFileSystem {
 public:
  Text failAt;
  int stopAfter = -1;
  AbortFlag* abort = nullptr;
  std::atomic<int> lists{0};
  bool List(const Text& folder, FolderListing& out) override {
    if (folder == failAt) throw std::bad_alloc();
    if (++lists == stopAfter && abort) *abort = kAbort;
    return MemoryFileSystem::List(folder, out);
  }
};

TEST(SearchRun, ARunThatCantGoOnEndsFailed) {
  constexpr auto kAll = std::numeric_limits<std::int64_t>::max();
  struct Row {
    const char* label;
    PlaceKind kind;
    Text failAt;
    unsigned threads;
    std::int64_t threadStarts;
    bool sinkThrows;
    RunEnd want;
  };
  const Row rows[] = {
      {"nothing goes wrong", PlaceKind::Tree, u"", 4, kAll, false, RunEnd::Finished},
      {"the top folder's listing throws", PlaceKind::Tree, u"T", 4, kAll, false, RunEnd::Failed},
      {"a subfolder's listing throws", PlaceKind::Tree, u"T\\d5", 4, kAll, false, RunEnd::Failed},
      {"a deep subfolder's listing throws", PlaceKind::Tree, u"T\\d0\\e", 1, kAll, false, RunEnd::Failed},
      {"the folder's listing throws", PlaceKind::Folder, u"T", 2, kAll, false, RunEnd::Failed},
      {"the sink throws", PlaceKind::Tree, u"", 2, kAll, true, RunEnd::Failed},
      {"no walk thread", PlaceKind::Tree, u"", 2, 0, false, RunEnd::Failed},
      {"no scanning thread", PlaceKind::Folder, u"", 2, 1, false, RunEnd::Failed},
      {"no listing or scanning thread", PlaceKind::Tree, u"", 4, 3, false, RunEnd::Failed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TroubledFileSystem fs;
    for (int i = 0; i < 10; ++i) fs.AddFile(FromUtf8("T\\d" + std::to_string(i) + "\\f.txt"), "ab");
    fs.AddFile(u"T\\d0\\e\\g.txt", "ab");
    fs.AddFile(u"T\\top.txt", "ab");
    fs.failAt = row.failAt;
    AbortFlag abort{0};
    SearchSink sink;
    std::size_t got = 0;
    sink.hits = [&](const Text&, HitBatch& batch) {
      if (row.sinkThrows) throw std::bad_alloc();
      got += batch.HitCount();
    };
    SearchRun run({row.kind, u"T", u"ab", 1, row.threads}, abort, fs);
    threadStartsLeft = row.threadStarts;
    RunEnd end = run.Run(sink);
    threadStartsLeft = kAll;
    EXPECT_EQ(end, row.want);
    if (row.want == RunEnd::Finished) {
      EXPECT_EQ(got, 12u);
    }
  }
}

// The stop ends a walk that finds no file, at the next folder.
TEST(SearchRun, AStopEndsAWalkOfEmptyFolders) {
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    TroubledFileSystem fs;
    for (int a = 0; a < 40; ++a)
      for (int b = 0; b < 40; ++b)
        fs.AddFolder(FromUtf8("T\\a" + std::to_string(a) + "\\b" + std::to_string(b)));
    fs.AddFile(u"T\\last.txt", "ab");
    AbortFlag abort{0};
    fs.abort = &abort;
    fs.stopAfter = 20;
    RunEnd end;
    auto got = RunOn(fs, {PlaceKind::Tree, u"T", u"ab", 1, threads}, abort, &end);
    EXPECT_EQ(end, RunEnd::Stopped);
    EXPECT_TRUE(got.entries.empty());
    // Listings already begun may end; the walk takes no further folder.
    EXPECT_LT(fs.lists.load(), 20 + 8) << "of " << 1 + 40 + 40 * 40;
  }
}

TEST(SearchRun, PlaceKinds) {
  MemoryFileSystem fs;
  fs.AddFile(u"T\\sub\\a.txt", "hit");
  fs.AddFile(u"T\\b.txt", "HIT");
  fs.AddFile(u"T\\.c.txt", "hit");
  struct Case {
    const char* name;
    PlaceKind kind;
    const char* path;
    int mode;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"tree", PlaceKind::Tree, "T", 1, {"T\\sub\\a.txt //(1):{1}hit"}},
      {"tree ignoring case", PlaceKind::Tree, "T\\", 0,
       {"T\\sub\\a.txt //(1):{1}hit", "T\\b.txt //(1):{1}HIT"}},
      {"folder", PlaceKind::Folder, "T", 0, {"T\\b.txt //(1):{1}HIT"}},
      {"one file, even with a dot", PlaceKind::File, "T\\.c.txt", 1, {"T\\.c.txt //(1):{1}hit"}},
      {"a missing file gives nothing", PlaceKind::File, "T\\none", 1, {}},
      {"case mode 7 gives nothing", PlaceKind::Tree, "T", 7, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AbortFlag abort{0};
    EXPECT_EQ(RunOn(fs, {c.kind, FromUtf8(c.path), u"hit", c.mode, 2}, abort).entries, c.want);
  }
}

TEST(SearchRun, ALockedFileIsPassedOver) {
  MemoryFileSystem fs;
  fs.AddFile(u"T\\a", "x");
  fs.AddFile(u"T\\b", "x");
  fs.Lock(u"T\\a");
  AbortFlag abort{0};
  auto got = RunOn(fs, {PlaceKind::Folder, u"T", u"x", 1, 2}, abort);
  EXPECT_EQ(got.entries, (std::vector<std::string>{"T\\b //(1):{1}x"}));
  EXPECT_EQ(got.scanned, (std::vector<std::string>{"T\\a", "T\\b"}));
}

TEST(SearchRun, ARaisedFlagScansNoFile) {
  MemoryFileSystem fs;
  for (int i = 0; i < 20; ++i) fs.AddFile(FromUtf8("T\\f" + std::to_string(i)), "x");
  AbortFlag abort{kAbort};
  RunEnd end;
  auto got = RunOn(fs, {PlaceKind::Tree, u"T", u"x", 1, 4}, abort, &end);
  EXPECT_EQ(end, RunEnd::Stopped);
  EXPECT_TRUE(got.entries.empty());
}

// A stop from another thread in the middle of a run: no entry comes after the stop
// but those of the file that was being committed, and Run returns.
TEST(SearchRun, AStopDuringARunEndsIt) {
  MemoryFileSystem fs;
  for (int i = 0; i < 2000; ++i) fs.AddFile(FromUtf8("T\\f" + std::to_string(i)), "x\nx\n");
  AbortFlag abort{0};
  SearchSink sink;
  std::size_t afterStop = 0, files = 0;
  bool stopped = false;
  sink.scanning = [&](const Text&) {
    if (stopped) ++afterStop;
    if (++files == 100) {
      abort = kAbort;
      stopped = true;
    }
  };
  sink.hits = [](const Text&, HitBatch&) {};
  SearchRun run({PlaceKind::Folder, u"T", u"x", 1, 4}, abort, fs);
  EXPECT_EQ(run.Run(sink), RunEnd::Stopped);
  EXPECT_EQ(afterStop, 0u);
}

TEST(SearchRun, ASinkThatThrowsFailsTheRunWithoutEscaping) {
  MemoryFileSystem fs;
  fs.AddFile(u"T\\a", "x");
  AbortFlag abort{0};
  SearchSink sink;
  sink.hits = [](const Text&, HitBatch&) { throw std::runtime_error("full"); };
  SearchRun run({PlaceKind::Folder, u"T", u"x", 1, 2}, abort, fs);
  EXPECT_EQ(run.Run(sink), RunEnd::Failed);
}

}  // namespace
}  // namespace pd::search::engine::test
