#include "search/engine/search_run.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "search/engine/file_pieces.h"
#include "search/engine/folder_walk.h"
#include "search/engine/run_pipeline.h"
#include "search/engine/thread_start.h"

namespace pd::search::engine {

using namespace run;

namespace {

void ScanFiles(Pipeline& p, const LineMatcher& shared, const AbortFlag& abort, FileSystem& fs,
               const SearchSink& sink, unsigned worker, std::uint64_t pieceBytes) {
  try {
    LineMatcher matcher(shared);
    FileHits hits(p, sink, p.Home(worker));
    std::uint64_t n = 0;
    FileSplit* split = nullptr;
    std::size_t piece = 0;
    for (;;) {
      auto work = p.Claim(worker, n, split, piece);
      if (work == Pipeline::Work::None) return;
      if (work == Pipeline::Work::Piece) {
        RunPiece(p, *split, piece, matcher, abort, sink, hits);
        continue;
      }
      struct Ending {
        Pipeline& p;
        unsigned worker;
        ~Ending() { p.EndFile(worker); }
      } ending{p, worker};
      const Text& path = p.At(n).path;  // stays until the committer has passed the file on
      // Raised at once, so that the file next in order shows its name while it is scanned.
      p.Start(n);
      hits.Begin(n, path);
      // A stopped run scans no further file; a file that fails is passed over.
      if (!matcher.MatchesNothing() && abort.load(std::memory_order_relaxed) != kAbort) {
        try {
          if (auto source = fs.Open(path)) {
            auto size = source->Size();
            if (!size || !ScanInPieces(p, n, path, *source, *size, pieceBytes, matcher, abort,
                                       sink, hits))
              matcher.Scan(*source, &abort, hits);
          }
        } catch (...) {
        }
      }
      if (hits.failed || !hits.End()) return;
    }
  } catch (...) {
    p.Fail();
  }
}

}  // namespace

SearchRun::SearchRun(SearchRequest request, const AbortFlag& abort, FileSystem& fs)
    : request_(std::move(request)), abort_(abort), fs_(fs) {}

RunEnd SearchRun::Run(const SearchSink& sink) noexcept {
  std::optional<Pipeline> pipeline;
  std::optional<LineMatcher> matcher;  // outlives the threads that use it
  std::vector<std::thread> threads;
  RunEnd end = RunEnd::Finished;
  try {
    // The threads hold the pipeline by pointer: they outlive this block.
    unsigned n = request_.threads ? request_.threads : std::thread::hardware_concurrency();
    if (n == 0) n = 1;
    Pipeline* pp = &pipeline.emplace(n);
    Pipeline& p = *pp;
    threads.reserve(n + 1);  // a started thread is never dropped by a growing vector
    // n by value: the block may end before the walk reads it.
    threads.push_back(StartThread([&, pp, n] {
      Pipeline& p = *pp;
      bool ok = true;
      // The walk looks at the stop before every folder, so a tree of empty folders ends
      // at once too.
      WalkStop stopped = [&] { return p.stop || abort_.load(std::memory_order_relaxed) == kAbort; };
      try {
        FileVisitor visit = [&](const Text& path) { return p.Add(path); };
        Text top = WalkTopPath(request_.path, fs_.Separator());
        switch (request_.kind) {
          case PlaceKind::Tree: WalkFolderTree(fs_, top, visit, std::min(n, 4u), stopped); break;
          case PlaceKind::Folder: SearchFolder(fs_, top, visit, stopped); break;
          case PlaceKind::File: visit(request_.path); break;
        }
      } catch (...) {
        ok = false;
      }
      p.EndWalk(ok);
    }));
    // One search text for all scanning threads, each with its own buffers.
    // The matcher keeps the text itself: the run needs it no more.
    matcher.emplace(LineMatcher::Taking(std::move(request_.searchText), request_.options));
    for (unsigned i = 0; i < n; ++i)
      threads.push_back(StartThread(
          [&, pp, i] { ScanFiles(*pp, *matcher, abort_, fs_, sink, i, request_.pieceBytes); }));

    // Commit in order: the head file's name once its scan has begun, its chunks as they
    // come, and on to the next file once it is done.
    auto aborted = [&] { return abort_.load(std::memory_order_relaxed) == kAbort; };
    // Chunks taken and not yet given back; freed here if the sink throws.
    std::vector<Chunk*> taken;
    struct FreeTaken {
      std::vector<Chunk*>& chunks;
      ~FreeTaken() {
        for (Chunk* c : chunks) delete c;
      }
    } freeTaken{taken};
    bool announced = false;  // the head file has been reported as being scanned
    for (std::uint64_t h = 0;;) {
      Slot& s = p.At(h);
      auto ready = [&] {
        if (p.stop.load(std::memory_order_relaxed)) return true;
        std::uint32_t st = s.state.load(std::memory_order_acquire);
        if ((st & kDone) || (st && !announced) || s.chunks.load(std::memory_order_relaxed))
          return true;
        return p.walkDone.load(std::memory_order_acquire) &&
               p.produced.load(std::memory_order_acquire) == h;
      };
      if (!ready()) {
        p.commitWaitsFor.store(h + 1);
        p.commitBell.Wait(ready);
      }
      if (p.stop.load()) {
        end = p.failed ? RunEnd::Failed : RunEnd::Stopped;
        break;
      }
      std::uint32_t st = s.state.load(std::memory_order_acquire);  // before the chunks
      if (!st) {
        if (p.walkDone.load(std::memory_order_acquire) && p.produced.load() == h) {
          if (p.failed) end = RunEnd::Failed;
          break;
        }
        continue;
      }
      // A stopped run hands over nothing more, not even what was already scanned.
      if (aborted()) break;
      if (!announced) {
        announced = true;
        if (sink.scanning) sink.scanning(s.path);
      }
      // The chunks come newest first.
      for (Chunk* c = s.chunks.exchange(nullptr, std::memory_order_acquire); c;)
        taken.push_back(std::exchange(c, c->next));
      std::size_t freed = 0;
      while (!taken.empty() && !aborted()) {
        Chunk& c = *taken.back();
        if (sink.render) {
          if (sink.write) sink.write(s.path, c.text);
        } else if (sink.hits) {
          sink.hits(s.path, c.hits);
        }
        freed += c.bytes;
        if (!sink.render) c.hits = HitBatch();  // what the sink did not take
        taken.pop_back();
        PushChunk(*c.home, &c);
      }
      if (aborted()) break;
      s.bytes.fetch_sub(freed, std::memory_order_relaxed);
      p.buffered.fetch_sub(freed, std::memory_order_relaxed);
      if (st & kDone) {
        s.state.store(0, std::memory_order_relaxed);
        announced = false;
        p.head.store(++h, std::memory_order_release);
        p.walkBell.RingOne();
      }
      p.roomBell.RingAll();
    }
  } catch (...) {
    end = RunEnd::Failed;
  }
  // A walk that the stop ended ends the run as if it had finished: it did not.
  if (end == RunEnd::Finished && abort_.load(std::memory_order_relaxed) == kAbort)
    end = RunEnd::Stopped;
  if (pipeline) pipeline->Stop();
  for (auto& t : threads)
    if (t.joinable()) t.join();
  return end;
}

}  // namespace pd::search::engine
