// The ordered hand-off of a search run on its own: whatever order the scans end in, the
// sink gets every file in walk order; a stop ends every kind of wait; a thread looking
// for work waits for the walk and for the files still being scanned; the piece board
// hands pieces out in file order and waits for their threads before a split file goes.
#include "search/engine/run_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "search/engine/piece_board.h"
#include "search/engine/within_deadline.h"

namespace pd::search::engine::run {
namespace {

using namespace std::chrono_literals;

Text FileName(std::uint64_t n) {
  std::string s = std::to_string(n);
  return u"f" + Text(s.begin(), s.end());
}

// The text of chunk k of file n.
std::string ChunkText(std::uint64_t n, std::uint64_t k) {
  std::string s = std::to_string(n);
  s += '.';
  s += std::to_string(k);
  s += ';';
  return s;
}

Chunk* NewChunk(Pipeline& p, unsigned worker, std::string text, std::size_t bytes = 0) {
  auto* c = new Chunk;
  c->home = &p.Home(worker).chunks;
  c->text = std::move(text);
  c->bytes = bytes ? bytes : sizeof(Chunk) + c->text.size();
  return c;
}

// A sink that takes rendered chunks: what it was given, in order.
struct Taken {
  std::vector<Text> named;
  std::string written;
  SearchSink Sink() {
    SearchSink sink;
    sink.scanning = [this](const Text& path) { named.push_back(path); };
    sink.render = [](const Text&, const HitBatch&, std::string&) {};
    sink.write = [this](const Text&, std::string& bytes) { written += bytes; };
    return sink;
  }
};

TEST(Pipeline, CommitsEveryFileInWalkOrderWhateverOrderTheScansEndIn) {
  constexpr std::uint64_t kFiles = 3000;
  for (unsigned workers : {1u, 3u, 8u}) {
    SCOPED_TRACE(workers);
    WithinDeadline("files scanned out of order, committed in order", [workers] {
      Pipeline p(workers);
      AbortFlag abort{0};
      std::thread walk([&] {
        for (std::uint64_t n = 0; n < kFiles; ++n) ASSERT_TRUE(p.Add(FileName(n)));
        p.EndWalk(true);
      });
      std::vector<std::thread> scanners;
      for (unsigned w = 0; w < workers; ++w)
        scanners.emplace_back([&p, w] {
          std::minstd_rand random(w + 1);
          std::uint64_t n = 0;
          FileSplit* split = nullptr;
          std::size_t piece = 0;
          while (p.Claim(w, n, split, piece) == Pipeline::Work::File) {
            p.Start(n);
            // Files end at different speeds, some with no hits, some in several chunks.
            if (random() % 7 == 0) std::this_thread::sleep_for(50us);
            std::uint64_t chunks = n % 4;
            for (std::uint64_t k = 0; k < chunks; ++k) {
              ASSERT_TRUE(p.WaitForRoom(n));
              p.Hand(n, NewChunk(p, w, ChunkText(n, k)), k + 1 == chunks);
            }
            if (chunks == 0) p.Hand(n, nullptr, true);
            p.EndFile(w);
          }
        });
      Taken taken;
      SearchSink sink = taken.Sink();
      EXPECT_EQ(p.Commit(sink, abort), RunEnd::Finished);
      walk.join();
      for (auto& t : scanners) t.join();
      std::string want;
      std::vector<Text> names;
      for (std::uint64_t n = 0; n < kFiles; ++n) {
        names.push_back(FileName(n));
        for (std::uint64_t k = 0; k < n % 4; ++k) want += ChunkText(n, k);
      }
      EXPECT_EQ(taken.named, names);
      EXPECT_EQ(taken.written, want);
    });
  }
}

// Runs `wait` on a thread of its own, checks that it is still waiting a while later,
// then runs `release` and returns what `wait` returned.
template <class Wait, class Release>
auto HeldUntil(Wait wait, Release release) {
  auto result = std::async(std::launch::async, wait);
  EXPECT_EQ(result.wait_for(100ms), std::future_status::timeout) << "it did not wait";
  release();
  return result.get();
}

TEST(Pipeline, AStopEndsEveryKindOfWait) {
  WithinDeadline("the walk at a full ring", [] {
    Pipeline p(1);
    for (std::uint64_t n = 0; n < kRunFiles; ++n) ASSERT_TRUE(p.Add(FileName(n)));
    EXPECT_FALSE(HeldUntil([&] { return p.Add(u"one too many"); }, [&] { p.Stop(); }));
  });
  WithinDeadline("a file behind the head, at the bound of held bytes", [] {
    Pipeline p(2);
    ASSERT_TRUE(p.Add(u"a") && p.Add(u"b"));
    p.Start(0);
    p.Start(1);
    p.Hand(1, NewChunk(p, 1, "b;", kRunHeldBytes), false);
    EXPECT_FALSE(HeldUntil([&] { return p.WaitForRoom(1); }, [&] { p.Stop(); }));
  });
  WithinDeadline("a thread looking for work while the walk goes on", [] {
    Pipeline p(1);
    std::uint64_t n = 0;
    FileSplit* split = nullptr;
    std::size_t piece = 0;
    EXPECT_EQ(HeldUntil([&] { return p.Claim(0, n, split, piece); }, [&] { p.Stop(); }),
              Pipeline::Work::None);
  });
  WithinDeadline("the committer at a file not yet begun", [] {
    Pipeline p(1);
    AbortFlag abort{0};
    Taken taken;
    SearchSink sink = taken.Sink();
    ASSERT_TRUE(p.Add(u"a"));
    EXPECT_EQ(HeldUntil([&] { return p.Commit(sink, abort); }, [&] { p.Fail(); }),
              RunEnd::Failed);
    EXPECT_TRUE(taken.named.empty());
  });
}

TEST(Pipeline, RoomComesBackWhenTheCommitterTakesTheChunks) {
  WithinDeadline("a file behind the head waits for the head's chunks to go", [] {
    Pipeline p(2);
    AbortFlag abort{0};
    ASSERT_TRUE(p.Add(u"a") && p.Add(u"b"));
    p.EndWalk(true);
    p.Start(0);
    p.Start(1);
    p.Hand(1, NewChunk(p, 1, "b1;", kRunHeldBytes), false);
    Taken taken;
    SearchSink sink = taken.Sink();
    std::future<RunEnd> commit;
    EXPECT_TRUE(HeldUntil([&] { return p.WaitForRoom(1); },
                          [&] {
                            p.Hand(0, NewChunk(p, 0, "a;"), true);
                            commit = std::async(std::launch::async, [&] { return p.Commit(sink, abort); });
                          }));
    p.Hand(1, NewChunk(p, 1, "b2;"), true);
    EXPECT_EQ(commit.get(), RunEnd::Finished);
    EXPECT_EQ(taken.written, "a;b1;b2;");
  });
}

TEST(Pipeline, AThreadLookingForWorkWaitsForFilesStillBeingScanned) {
  // One of them may yet be split into pieces for it.
  WithinDeadline("a claim after the walk's end, while another file is scanned", [] {
    Pipeline p(2);
    std::uint64_t n = 9;
    FileSplit* split = nullptr;
    std::size_t piece = 0;
    EXPECT_EQ(HeldUntil([&] { return p.Claim(0, n, split, piece); }, [&] { p.Add(u"a"); }),
              Pipeline::Work::File);
    EXPECT_EQ(n, 0u);
    p.EndWalk(true);
    std::uint64_t m = 0;
    EXPECT_EQ(HeldUntil([&] { return p.Claim(1, m, split, piece); }, [&] { p.EndFile(0); }),
              Pipeline::Work::None);
  });
}

TEST(Pipeline, FilesAThreadHoldsAreTakenByAnIdleOneWhileItsFileTakesLong) {
  WithinDeadline("one thread on its first file, the other takes the rest", [] {
    constexpr std::uint64_t kFiles = 64;
    Pipeline p(2);
    for (std::uint64_t n = 0; n < kFiles; ++n) ASSERT_TRUE(p.Add(FileName(n)));
    p.EndWalk(true);
    std::uint64_t n = 9;
    FileSplit* split = nullptr;
    std::size_t piece = 0;
    ASSERT_EQ(p.Claim(0, n, split, piece), Pipeline::Work::File);
    ASSERT_EQ(n, 0u);  // and it holds a few after it
    std::vector<std::uint64_t> others;
    while (others.size() < kFiles - 1) {
      ASSERT_EQ(p.Claim(1, n, split, piece), Pipeline::Work::File);
      others.push_back(n);
      p.EndFile(1);
    }
    std::sort(others.begin(), others.end());
    for (std::uint64_t i = 0; i < others.size(); ++i) EXPECT_EQ(others[i], i + 1);
    // The last file ends the claims of both.
    EXPECT_EQ(HeldUntil([&] { return p.Claim(1, n, split, piece); }, [&] { p.EndFile(0); }),
              Pipeline::Work::None);
    EXPECT_EQ(p.Claim(0, n, split, piece), Pipeline::Work::None);
  });
}

TEST(PieceBoard, HandsPiecesOutInFileOrderAndWaitsForTheirThreadsBeforeAFileGoes) {
  WithinDeadline("two split files on the board", [] {
    Bell work;
    std::atomic<bool> stop{false};
    PieceBoard board(work, stop);
    FileSplit early, late;
    early.file = 3;
    late.file = 7;
    for (FileSplit* s : {&early, &late})
      for (int i = 0; i < 3; ++i) s->pieces.push_back(std::make_unique<SplitPiece>());
    board.Post(late, 1);
    FileSplit* s = nullptr;
    std::size_t k = 0;
    // A thread that holds file 7 takes no piece of it, nor of a later file.
    EXPECT_FALSE(board.Take(s, k, 7));
    board.Post(early, 2);
    struct Claimed {
      FileSplit* split;
      std::size_t piece;
    };
    std::vector<Claimed> taken;
    while (board.Take(s, k)) taken.push_back({s, k});
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_TRUE(taken[0].split == &early && taken[0].piece == 0);
    EXPECT_TRUE(taken[1].split == &early && taken[1].piece == 1);
    EXPECT_TRUE(taken[2].split == &late && taken[2].piece == 0);
    EXPECT_FALSE(board.AnyClaimable());
    board.Widen(early, 5);  // past its last piece: up to the last
    ASSERT_TRUE(board.Take(s, k));
    EXPECT_TRUE(s == &early && k == 2);
    EXPECT_FALSE(board.Take(s, k));
    for (const Claimed& t : taken)
      if (t.split == &late) board.MarkReady(late, *late.pieces[t.piece]);
    board.Unpost(late);  // nobody is on its pieces
    // The early file's three pieces are still being searched: it goes once they are done.
    HeldUntil([&] { board.Unpost(early); },
              [&] {
                for (auto& pc : early.pieces) board.MarkReady(early, *pc);
              });
    EXPECT_EQ(early.busy.load(), 0);
    board.Widen(early, 3);  // a file taken off stays off
    EXPECT_FALSE(board.AnyClaimable());
  });
}

}  // namespace
}  // namespace pd::search::engine::run
