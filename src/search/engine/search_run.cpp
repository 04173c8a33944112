#include "search/engine/search_run.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "search/engine/file_pieces.h"
#include "search/engine/folder_walk.h"
#include "search/engine/read_watch.h"
#include "search/engine/file_hits.h"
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
      const Text& path = p.PathOf(n);
      // Raised at once, so that the file next in order shows its name while it is scanned.
      p.Start(n);
      hits.Begin(n, path);
      // A stopped run scans no further file; a file that fails is passed over.
      if (!matcher.MatchesNothing() && abort.load(std::memory_order_relaxed) != kAbort) {
        try {
          if (auto opened = fs.Open(path)) {
            ReadWatch source(*opened);
            auto size = source.Size();
            if (!size || !ScanInPieces(p, n, path, source, *size, pieceBytes, matcher, abort,
                                       sink, hits))
              matcher.Scan(source, &abort, hits);
            if (source.Failed()) p.Unreadable(n);
          } else {
            p.Unreadable(n);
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
      WalkStop stopped = [&] {
        return p.Stopped() || abort_.load(std::memory_order_relaxed) == kAbort;
      };
      try {
        FileVisitor visit = [&](const Text& path) { return p.Add(path); };
        Text top = WalkTopPath(request_.path, fs_.Separator());
        switch (request_.kind) {
          case PlaceKind::Tree:
            WalkFolderTree(fs_, top, visit, std::min(n, 4u), stopped, request_.mask);
            break;
          case PlaceKind::Folder: SearchFolder(fs_, top, visit, stopped, request_.mask); break;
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

    end = p.Commit(sink, abort_);
  } catch (...) {
    end = RunEnd::Failed;
  }
  // A walk that the stop ended ends the run as if it had finished: it did not.
  if (end == RunEnd::Finished && abort_.load(std::memory_order_relaxed) == kAbort)
    end = RunEnd::Stopped;
  if (pipeline) pipeline->Stop();
  for (auto& t : threads)
    if (t.joinable()) t.join();
  if (matcher && sink.limitedLines && end != RunEnd::Failed) {
    if (const std::uint64_t lines = matcher->LimitedLines()) {
      try {
        sink.limitedLines(lines);
      } catch (...) {
        end = RunEnd::Failed;
      }
    }
  }
  return end;
}

}  // namespace pd::search::engine
