#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/codepage.h"
#include "search/engine/folder_walk.h"
#include "search/engine/matcher_helpers.h"
#include "search/engine/memory_byte_source.h"
#include "search/engine/memory_file_system.h"
#include "search/engine/one_at_a_time.h"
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
  want = OneAtATime(fs, u"T", u"ab", 1).entries;
  ASSERT_FALSE(want.empty());
  for (unsigned threads : {1u, 2u, 8u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    AbortFlag abort{0};
    RunEnd end;
    auto got = RunOn(fs, {PlaceKind::Tree, u"T", u"ab", {1}, threads}, abort, &end);
    EXPECT_EQ(end, RunEnd::Finished);
    EXPECT_EQ(got.entries, want);
    EXPECT_EQ(got.scanned.size(), 300u);
  }
}

// A long search text is looked for only in files that can hold it: small files first and
// among them, and the threads that reach the one large file first make what it is looked
// for with, once, for all of them.
TEST(SearchRun, ALongTextIsFoundOnlyWhereAFileCanHoldIt) {
  const std::string text(5000, 'q');
  MemoryFileSystem fs;
  for (int i = 0; i < 200; ++i) {
    std::string body = i % 40 == 7 ? "x" + text + "\r\n" + text + "Q" : "qqq ab\r\n";
    fs.AddFile(FromUtf8("T\\d" + std::to_string(i % 5) + "\\f" + std::to_string(i)), body);
  }
  for (int caseMode : {1, 0}) {
    const std::vector<std::string> want = OneAtATime(fs, u"T", FromUtf8(text), caseMode).entries;
    ASSERT_EQ(want.size(), caseMode == 1 ? 10u : 15u);  // "Q" is one more "q" regardless of case
    for (unsigned threads : {1u, 8u}) {
      SCOPED_TRACE("case " + std::to_string(caseMode) + ", threads " + std::to_string(threads));
      AbortFlag abort{0};
      RunEnd end;
      auto got = RunOn(fs, {PlaceKind::Tree, u"T", FromUtf8(text), {caseMode}, threads}, abort, &end);
      EXPECT_EQ(end, RunEnd::Finished);
      EXPECT_EQ(got.entries, want);
    }
  }
}

// The sink's own form made on the scanning threads: each entry as a UTF-8 line.
void RenderEntries(const Text& path, const HitBatch& hits, std::string& out) {
  std::vector<std::string> entries;
  AppendEntries(path, hits, entries);
  for (auto& e : entries) out += e + "\n";
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(text.substr(at, nl - at));
  return lines;
}

// A random tree: folders in folders, files small and large, some with many hits on one
// line, some that can't be opened.
void AddRandomTree(MemoryFileSystem& fs, std::mt19937& rng) {
  std::uniform_int_distribution<int> pick(0, 99);
  std::vector<std::string> folders{"T"};
  int files = 50 + pick(rng) * 3;
  for (int i = 0; i < files; ++i) {
    if (pick(rng) < 15) folders.push_back(folders[pick(rng) % folders.size()] + "\\d" + std::to_string(i));
    std::string path = folders[pick(rng) % folders.size()] + "\\f" + std::to_string(i);
    std::string body;
    int kind = pick(rng);
    if (kind < 5) {
      body = std::string(200000 + pick(rng) * 1000, 'a') + "ab\n";  // large, one hit at its end
    } else if (kind < 10) {
      for (int k = 0; k < 300; ++k) body += "ab ";  // a long line of hits
    } else if (kind < 12) {
      for (int k = 0; k < 5000; ++k) body += "xx ab\r\n";  // many lines with a hit
    } else {
      for (int k = pick(rng) % 20; k > 0; --k) body += pick(rng) < 50 ? "x ab y\n" : "none\n";
    }
    fs.AddFile(FromUtf8(path), body);
    if (pick(rng) < 3) fs.Lock(FromUtf8(path));
  }
}

// Whatever the tree and the thread count, the run gives the one-file-at-a-time order, in
// batches and in the sink's own form alike.
TEST(SearchRun, RandomTreesGiveTheOrderOfOneFileAtATime) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    MemoryFileSystem fs;
    std::mt19937 rng(seed);
    AddRandomTree(fs, rng);
    Expected want = OneAtATime(fs, u"T", u"ab", 1);
    for (unsigned threads = 1; threads <= 16; ++threads) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", threads " + std::to_string(threads));
      AbortFlag abort{0};
      RunEnd end;
      auto got = RunOn(fs, {PlaceKind::Tree, u"T", u"ab", {1}, threads}, abort, &end);
      EXPECT_EQ(end, RunEnd::Finished);
      EXPECT_EQ(got.entries, want.entries);
      EXPECT_EQ(got.scanned, want.files);

      SearchSink sink;
      std::vector<std::string> scanned;
      std::string written;
      sink.scanning = [&](const Text& p) { scanned.push_back(ToUtf8(p)); };
      sink.hits = [](const Text&, HitBatch&) { ADD_FAILURE() << "batches with a render hook"; };
      sink.render = RenderEntries;
      sink.write = [&](const Text&, std::string& bytes) { written += bytes; };
      SearchRun run({PlaceKind::Tree, u"T", u"ab", {1}, threads}, abort, fs);
      EXPECT_EQ(run.Run(sink), RunEnd::Finished);
      EXPECT_EQ(SplitLines(written), want.entries);
      EXPECT_EQ(scanned, want.files);
    }
  }
}

// A file system whose file `slow` gives no byte until `release()` says so (or, so that a
// broken run fails instead of hanging, a long while has passed).
class HeldFileSystem : public MemoryFileSystem {
 public:
  Text slow;
  std::function<bool()> release;
  std::atomic<int> opened{0};
  std::atomic<int> openedWhileHeld{-1};
  std::atomic<bool> gaveUp{false};
  std::mutex mu;
  std::condition_variable changed;

  // Called when `release` may have become true.
  void Poke() {
    std::lock_guard lock(mu);
    changed.notify_all();
  }

  std::unique_ptr<ByteSource> Open(const Text& file) override {
    auto inner = MemoryFileSystem::Open(file);
    if (file != slow) {
      ++opened;
      Poke();
      return inner;
    }
    struct Held : ByteSource {
      HeldFileSystem& fs;
      std::unique_ptr<ByteSource> inner;
      bool first = true;
      Held(HeldFileSystem& f, std::unique_ptr<ByteSource> i) : fs(f), inner(std::move(i)) {}
      long long Read(void* buffer, std::size_t n) override {
        if (first) {
          first = false;
          std::unique_lock lock(fs.mu);
          if (!fs.changed.wait_for(lock, std::chrono::seconds(60), [&] { return fs.release(); }))
            fs.gaveUp = true;
          fs.openedWhileHeld = fs.opened.load();
        }
        return inner->Read(buffer, n);
      }
      std::optional<std::uint64_t> Size() const override { return inner->Size(); }
    };
    return std::make_unique<Held>(*this, std::move(inner));
  }
};

// A big file first in order does not hold up the files behind it: far more of them than
// a window of a few thousand are scanned while it is, and the order is kept.
TEST(SearchRun, AHeadFileThatTakesLongDoesNotStallTheRest) {
  constexpr int kFiles = 20000;
  HeldFileSystem fs;
  fs.AddFile(u"T\\z\\big", std::string(3u << 20, 'a') + "ab\n" + std::string(1000, 'x') + "ab");
  for (int i = 0; i < kFiles; ++i)
    fs.AddFile(FromUtf8("T\\b" + std::to_string(i % 50) + "\\f" + std::to_string(i)), "ab");
  Expected want = OneAtATime(fs, u"T", u"ab", 1);
  ASSERT_EQ(want.files.front(), "T\\z\\big");
  fs.slow = u"T\\z\\big";
  fs.release = [&] { return fs.opened.load() == kFiles; };
  for (unsigned threads : {2u, 8u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    fs.opened = 0;
    fs.gaveUp = false;
    AbortFlag abort{0};
    RunEnd end;
    auto got = RunOn(fs, {PlaceKind::Tree, u"T", u"ab", {1}, threads}, abort, &end);
    EXPECT_EQ(end, RunEnd::Finished);
    EXPECT_FALSE(fs.gaveUp) << "only " << fs.openedWhileHeld.load() << " files were scanned ahead";
    EXPECT_EQ(fs.openedWhileHeld.load(), kFiles);
    EXPECT_EQ(got.entries, want.entries);
    EXPECT_EQ(got.scanned, want.files);
  }
}

// While the file next in order is held up, the files behind it fill the memory bound and
// then wait: what is held never goes far past kRunHeldBytes, and nothing is lost.
TEST(SearchRun, FilesBehindAHeldHeadStopAtTheMemoryBound) {
  constexpr int kFiles = 200;
  HeldFileSystem fs;
  fs.AddFile(u"T\\z\\big", "ab");
  std::string line;
  for (int k = 0; k < 500; ++k) line += "ab ";  // every hit's entry repeats the whole line
  for (int i = 0; i < kFiles; ++i) fs.AddFile(FromUtf8("T\\b\\f" + std::to_string(i)), line);
  std::mutex mu;
  std::size_t held = 0, most = 0, perFile = 0;
  fs.release = [&] {
    std::lock_guard lock(mu);
    return held >= kRunHeldBytes / 4 || fs.opened.load() == kFiles;
  };
  Expected want = OneAtATime(fs, u"T", u"ab", 1);
  ASSERT_EQ(want.files.front(), "T\\z\\big");
  fs.slow = u"T\\z\\big";
  unsigned threads = 6;
  fs.opened = 0;
  AbortFlag abort{0};
  SearchSink sink;
  std::string written;
  std::size_t writtenBytes = 0;
  sink.render = [&](const Text& p, const HitBatch& hits, std::string& out) {
    RenderEntries(p, hits, out);
    {
      std::lock_guard lock(mu);
      held += out.size();
      most = std::max(most, held);
      perFile = std::max(perFile, out.size());
    }
    fs.Poke();
  };
  sink.write = [&](const Text&, std::string& bytes) {
    written += bytes;
    std::lock_guard lock(mu);
    held -= bytes.size();
    writtenBytes += bytes.size();
  };
  SearchRun run({PlaceKind::Tree, u"T", u"ab", {1}, threads}, abort, fs);
  EXPECT_EQ(run.Run(sink), RunEnd::Finished);
  EXPECT_FALSE(fs.gaveUp);
  ASSERT_GT(writtenBytes, 2 * kRunHeldBytes) << "the files behind must be able to pass the bound";
  // Each thread may hold one chunk more than the bound lets through.
  EXPECT_LE(most, kRunHeldBytes + threads * (perFile + kRunBatchBytes));
  EXPECT_LT(fs.openedWhileHeld.load(), kFiles);
  EXPECT_EQ(SplitLines(written), want.entries);
}

// A stop at any moment: the run ends Stopped, and what the sink got is the start of the
// full list, never an entry out of order.
TEST(SearchRun, AStopAtARandomMomentLeavesAPrefix) {
  MemoryFileSystem fs;
  std::mt19937 rng(7);
  AddRandomTree(fs, rng);
  Expected want = OneAtATime(fs, u"T", u"ab", 1);
  ASSERT_GT(want.entries.size(), 100u);
  std::uniform_int_distribution<std::size_t> at(0, want.entries.size() - 1);
  for (int round = 0; round < 40; ++round) {
    unsigned threads = 1 + round % 16;
    std::size_t stopAt = at(rng);
    bool fromScan = round % 2;  // raised on a scanning thread, or by the sink
    SCOPED_TRACE("round " + std::to_string(round) + ", threads " + std::to_string(threads) +
                 ", stop after " + std::to_string(stopAt));
    AbortFlag abort{0};
    std::atomic<std::size_t> rendered{0};
    std::vector<std::string> got;
    SearchSink sink;
    sink.render = [&](const Text& p, const HitBatch& hits, std::string& out) {
      RenderEntries(p, hits, out);
      if (fromScan && (rendered += hits.HitCount()) >= stopAt) abort = kAbort;
    };
    sink.write = [&](const Text&, std::string& bytes) {
      for (auto& e : SplitLines(bytes)) got.push_back(e);
      if (!fromScan && got.size() >= stopAt) abort = kAbort;
    };
    SearchRun run({PlaceKind::Tree, u"T", u"ab", {1}, threads}, abort, fs);
    EXPECT_EQ(run.Run(sink), RunEnd::Stopped);
    ASSERT_LE(got.size(), want.entries.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), want.entries.begin()));
    if (!fromScan) {
      EXPECT_LT(got.size(), want.entries.size());
    }
  }
}

// A render hook that throws, on the first call or a later one, fails the run; what was
// written is the start of the list.
TEST(SearchRun, ARenderHookThatThrowsFailsTheRun) {
  MemoryFileSystem fs;
  for (int i = 0; i < 300; ++i)
    fs.AddFile(FromUtf8("T\\d" + std::to_string(i % 7) + "\\f" + std::to_string(i)), "ab ab\nab\n");
  Expected want = OneAtATime(fs, u"T", u"ab", 1);
  struct Row {
    const char* label;
    int throwAt;
    unsigned threads;
  };
  const Row rows[] = {
      {"the first call, one thread", 1, 1},
      {"the first call, many threads", 1, 8},
      {"a later call, one thread", 150, 1},
      {"a later call, many threads", 150, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    AbortFlag abort{0};
    std::atomic<int> calls{0};
    std::vector<std::string> got;
    SearchSink sink;
    sink.render = [&](const Text& p, const HitBatch& hits, std::string& out) {
      if (++calls == row.throwAt) throw std::bad_alloc();
      RenderEntries(p, hits, out);
    };
    sink.write = [&](const Text&, std::string& bytes) {
      for (auto& e : SplitLines(bytes)) got.push_back(e);
    };
    SearchRun run({PlaceKind::Tree, u"T", u"ab", {1}, row.threads}, abort, fs);
    EXPECT_EQ(run.Run(sink), RunEnd::Failed);
    ASSERT_LT(got.size(), want.entries.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), want.entries.begin()));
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
    SearchRun run({row.kind, u"T", u"ab", {1}, row.threads}, abort, fs);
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
    auto got = RunOn(fs, {PlaceKind::Tree, u"T", u"ab", {1}, threads}, abort, &end);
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
    EXPECT_EQ(RunOn(fs, {c.kind, FromUtf8(c.path), u"hit", {c.mode}, 2}, abort).entries, c.want);
  }
}

// The mask sifts what the folder and tree searches hand to the scanning threads (the
// scanned names are all they were given); a one-file search searches its file whatever
// the mask says.
TEST(SearchRun, TheMaskSiftsFolderAndTreeSearchesNotAOneFileSearch) {
  MemoryFileSystem fs;
  for (const char* f : {"T\\a.c", "T\\b.txt", "T\\sub\\c.c", "T\\skip\\d.c", "T\\sub\\skip\\e.c"})
    fs.AddFile(FromUtf8(f), "hit");
  struct Case {
    PlaceKind kind;
    const char* path;
    std::vector<std::string> scanned;
  };
  const Case cases[] = {
      {PlaceKind::Tree, "T", {"T\\sub\\c.c", "T\\a.c"}},
      {PlaceKind::Folder, "T\\", {"T\\a.c"}},
      {PlaceKind::File, "T\\b.txt", {"T\\b.txt"}},
      {PlaceKind::File, "T\\skip\\d.c", {"T\\skip\\d.c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    SearchRequest req{c.kind, FromUtf8(c.path), u"hit", {1}, 3};
    req.mask = FileMask::Parse(u"*.c;#skip");
    AbortFlag abort{0};
    Collected got = RunOn(fs, std::move(req), abort);
    EXPECT_EQ(got.scanned, c.scanned);
    std::vector<std::string> entries;
    for (const auto& f : c.scanned) entries.push_back(f + " //(1):{1}hit");
    EXPECT_EQ(got.entries, entries);
  }
}

TEST(SearchRun, ALockedFileIsPassedOver) {
  MemoryFileSystem fs;
  fs.AddFile(u"T\\a", "x");
  fs.AddFile(u"T\\b", "x");
  fs.Lock(u"T\\a");
  AbortFlag abort{0};
  auto got = RunOn(fs, {PlaceKind::Folder, u"T", u"x", {1}, 2}, abort);
  EXPECT_EQ(got.entries, (std::vector<std::string>{"T\\b //(1):{1}x"}));
  EXPECT_EQ(got.scanned, (std::vector<std::string>{"T\\a", "T\\b"}));
}

TEST(SearchRun, ARaisedFlagScansNoFile) {
  MemoryFileSystem fs;
  for (int i = 0; i < 20; ++i) fs.AddFile(FromUtf8("T\\f" + std::to_string(i)), "x");
  AbortFlag abort{kAbort};
  RunEnd end;
  auto got = RunOn(fs, {PlaceKind::Tree, u"T", u"x", {1}, 4}, abort, &end);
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
  SearchRun run({PlaceKind::Folder, u"T", u"x", {1}, 4}, abort, fs);
  EXPECT_EQ(run.Run(sink), RunEnd::Stopped);
  EXPECT_EQ(afterStop, 0u);
}

TEST(SearchRun, ASinkThatThrowsFailsTheRunWithoutEscaping) {
  MemoryFileSystem fs;
  fs.AddFile(u"T\\a", "x");
  AbortFlag abort{0};
  SearchSink sink;
  sink.hits = [](const Text&, HitBatch&) { throw std::runtime_error("full"); };
  SearchRun run({PlaceKind::Folder, u"T", u"x", {1}, 2}, abort, fs);
  EXPECT_EQ(run.Run(sink), RunEnd::Failed);
}

}  // namespace
}  // namespace pd::search::engine::test
