// The files a run could not read: each is told to the sink once, in walk order, after
// whatever hits it gave before its reading failed; the files read whole are not.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "search/engine/matcher_helpers.h"
#include "search/engine/memory_byte_source.h"
#include "search/engine/memory_file_system.h"
#include "search/engine/search_run.h"

namespace pd::search::engine::test {
namespace {

// Reads fail from `failAt` bytes on, by either way of reading.
class FailingSource : public ByteSource {
 public:
  FailingSource(std::unique_ptr<ByteSource> inner, std::uint64_t failAt)
      : inner_(std::move(inner)), failAt_(failAt) {}
  long long Read(void* buffer, std::size_t n) override {
    if (at_ >= failAt_) return -1;
    long long got = inner_->Read(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(n, failAt_ - at_)));
    if (got > 0) at_ += static_cast<std::uint64_t>(got);
    return got;
  }
  std::optional<std::uint64_t> Size() const override { return inner_->Size(); }
  bool Seek(std::uint64_t offset) override {
    if (!inner_->Seek(offset)) return false;
    at_ = offset;
    return true;
  }
  long long ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override {
    if (offset >= failAt_) return -1;
    return inner_->ReadAt(offset, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(n, failAt_ - offset)));
  }
  bool ReadsAt() const override { return inner_->ReadsAt(); }

 private:
  std::unique_ptr<ByteSource> inner_;
  std::uint64_t failAt_;
  std::uint64_t at_ = 0;
};

// A memory file system whose files may fail part way, or be gone by the time they are
// opened (listed by the walk, removed before their turn).
class FailingFileSystem : public MemoryFileSystem {
 public:
  std::map<Text, std::uint64_t> failAt;
  std::map<Text, bool> gone;
  std::unique_ptr<ByteSource> Open(const Text& file) override {
    if (gone.count(file)) return nullptr;
    auto source = MemoryFileSystem::Open(file);
    auto it = failAt.find(file);
    if (!source || it == failAt.end()) return source;
    return std::make_unique<FailingSource>(std::move(source), it->second);
  }
};

struct Told {
  std::vector<std::string> events;  // "hit <entry>", "unreadable <path>"
  std::size_t scanned = 0;
  RunEnd end = RunEnd::Failed;
};

Told RunTelling(FileSystem& fs, SearchRequest req) {
  Told told;
  SearchSink sink;
  sink.scanning = [&](const Text&) { ++told.scanned; };
  sink.hits = [&](const Text& file, HitBatch& hits) {
    std::vector<std::string> entries;
    AppendEntries(file, hits, entries);
    for (auto& e : entries) told.events.push_back("hit " + e);
  };
  sink.unreadable = [&](const Text& path) { told.events.push_back("unreadable " + ToUtf8(path)); };
  AbortFlag abort{0};
  told.end = SearchRun(std::move(req), abort, fs).Run(sink);
  return told;
}

std::string Lines(int from, int to) {
  std::string s;
  for (int i = from; i < to; ++i) s += "line " + std::to_string(i) + (i % 50 == 0 ? " hit\n" : "\n");
  return s;
}

TEST(UnreadableFiles, EachIsToldOnceInOrderAfterTheHitsItGave) {
  // 2,000 short lines, a hit every 50: big enough to be split into pieces.
  const std::string big = Lines(0, 2000);
  const std::uint64_t halfway = big.size() / 2;
  std::vector<std::string> bigHits;  // b.txt's hits read whole, and where each line ends
  std::vector<std::uint64_t> bigHitEnds;
  for (int i = 0; i < 2000; i += 50) {
    bigHits.push_back("hit T\\b.txt //(" + std::to_string(i + 1) + "):{" + std::to_string(std::to_string(i).size() + 7) +
                      "}line " + std::to_string(i) + " hit");
    bigHitEnds.push_back(Lines(0, i + 1).size());
  }
  struct Row {
    const char* name;
    std::uint64_t pieceBytes;
    bool lock, gone;
    std::uint64_t failAt;  // 0: never
  } rows[] = {
      {"locked", 8u << 20, true, false, 0},
      {"gone before its turn", 8u << 20, false, true, 0},
      {"the first read fails", 8u << 20, false, false, 1},
      {"a read halfway fails", 8u << 20, false, false, halfway},
      {"a read of a later piece fails", 2048, false, false, halfway},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FailingFileSystem fs;
    fs.AddFile(u"T\\a.txt", "hit in a\n");
    fs.AddFile(u"T\\b.txt", big);
    fs.AddFile(u"T\\c.txt", "hit in c\n");
    if (row.lock) fs.Lock(u"T\\b.txt");
    if (row.gone) fs.gone[u"T\\b.txt"] = true;
    if (row.failAt) fs.failAt[u"T\\b.txt"] = row.failAt;
    SearchRequest req{PlaceKind::Folder, u"T", u"hit", {1}, 4};
    req.pieceBytes = row.pieceBytes;
    Told told = RunTelling(fs, std::move(req));
    EXPECT_EQ(told.end, RunEnd::Finished);
    EXPECT_EQ(told.scanned, 3u);
    // a's hit, then a prefix of b's hits, only of lines read before the failure, then b
    // told, then c's hit.
    ASSERT_GE(told.events.size(), 3u);
    EXPECT_EQ(told.events.front(), "hit T\\a.txt //(1):{1}hit in a");
    EXPECT_EQ(told.events.back(), "hit T\\c.txt //(1):{1}hit in c");
    EXPECT_EQ(told.events[told.events.size() - 2], "unreadable T\\b.txt");
    const std::vector<std::string> ofB(told.events.begin() + 1, told.events.end() - 2);
    ASSERT_LE(ofB.size(), bigHits.size());
    EXPECT_EQ(ofB, std::vector<std::string>(bigHits.begin(), bigHits.begin() + ofB.size()));
    if (!ofB.empty()) EXPECT_LE(bigHitEnds[ofB.size() - 1], row.failAt);
  }
}

TEST(UnreadableFiles, FilesReadWholeAreNotTold) {
  FailingFileSystem fs;
  fs.AddFile(u"T\\a.txt", Lines(0, 2000));
  fs.AddFile(u"T\\sub\\b.txt", "");
  fs.failAt[u"T\\a.txt"] = 1u << 30;  // past its end: every read succeeds
  for (std::uint64_t piece : {std::uint64_t{8} << 20, std::uint64_t{2048}}) {
    SearchRequest req{PlaceKind::Tree, u"T", u"hit", {1}, 4};
    req.pieceBytes = piece;
    Told told = RunTelling(fs, std::move(req));
    EXPECT_EQ(told.scanned, 2u);
    EXPECT_EQ(told.events.size(), 40u) << "the 40 hits of a.txt, nothing else";
    for (const std::string& e : told.events) EXPECT_EQ(e.rfind("hit ", 0), 0u) << e;
  }
}

}  // namespace
}  // namespace pd::search::engine::test
