#include "search/engine/search_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "search/engine/folder_walk.h"
#include "search/engine/thread_start.h"

namespace pd::search::engine {

namespace {

// At most this many files are between the walk and the sink: enumerated, being scanned,
// or scanned and waiting for the files before them.
constexpr std::uint64_t kWindowFiles = 4096;
// Hits held for files that are not next in order, before their scans wait.
constexpr std::size_t kBufferedBytes = 64u << 20;
// Hits of the file next in order that the sink has not taken yet, before its scan waits.
constexpr std::size_t kHeadBytes = 4u << 20;
// A scanning thread hands its hits over in batches of about this size.
constexpr std::size_t kBatchBytes = 64u << 10;
// The walk hands its files over this many at a time; a scanning thread takes up to
// kTakeFiles at a time.
constexpr std::size_t kWalkBatch = 128;
constexpr std::uint64_t kTakeFiles = 32;
// How often the waiting parts look again when nobody wakes them.
constexpr std::chrono::milliseconds kPoll(1);

// The state the walk, the scanning threads and the committing thread share. Two locks:
// one for the files waiting to be scanned (walk and scanning threads), one for the
// results (scanning threads and the committer), so neither side holds up the other.
class Pipeline {
 public:
  // What a scanning thread found in one file: all of it (done), or a part so far.
  struct FileResult {
    std::uint64_t index;
    Text path;
    HitBatch hits;
    bool done = false;
  };
  struct Slot {
    bool present = false;  // a scan has reported on this file
    bool done = false;
    Text path;
    std::vector<HitBatch> batches;
    std::size_t bytes = 0;
  };

  // Files waiting for a scanning thread: jobs[i] is file jobsBase + i.
  std::mutex jobsMu;
  std::condition_variable jobReady;
  std::deque<Text> jobs;
  std::uint64_t jobsBase = 0;
  std::atomic<std::uint64_t> produced{0};
  std::atomic<bool> walkDone{false};

  // Results: slots[i - head] is file i.
  std::mutex resultsMu;
  std::condition_variable room;  // held-back scans wait here
  std::deque<Slot> slots;
  std::atomic<std::uint64_t> head{0};
  std::size_t buffered = 0;

  std::atomic<bool> stop{false};
  std::atomic<bool> failed{false};

  // Takes the walk's files in batches; false once the run stops.
  bool Add(std::vector<Text>& paths) {
    std::unique_lock lock(jobsMu);
    for (auto& path : paths) {
      while (!stop && produced - head >= kWindowFiles) jobReady.wait_for(lock, kPoll);
      if (stop) return false;
      jobs.push_back(std::move(path));
      ++produced;
    }
    paths.clear();
    // One thread wakes; it wakes the next if it leaves files behind (no thundering herd).
    jobReady.notify_one();
    return true;
  }

  void EndWalk(bool ok) {
    if (!ok) failed = true;
    std::lock_guard lock(jobsMu);
    walkDone = true;
    jobReady.notify_all();
  }

  void Stop() {
    // Raised before each lock is taken and notified under it: a waiter that saw it low
    // under that lock is asleep by then and gets the notify.
    stop = true;
    {
      std::lock_guard lock(jobsMu);
      jobReady.notify_all();
    }
    std::lock_guard lock(resultsMu);
    room.notify_all();
  }

  // Takes the next few files; false when there are none left (or the run stops).
  bool Take(unsigned workers, std::uint64_t& first, std::vector<Text>& paths) {
    std::unique_lock lock(jobsMu);
    jobReady.wait(lock, [&] { return stop || !jobs.empty() || walkDone; });
    if (stop || jobs.empty()) return false;
    std::uint64_t take = std::clamp<std::uint64_t>(jobs.size() / workers, 1, kTakeFiles);
    first = jobsBase;
    paths.clear();
    for (std::uint64_t i = 0; i < take; ++i) {
      paths.push_back(std::move(jobs.front()));
      jobs.pop_front();
    }
    jobsBase += take;
    if (!jobs.empty()) jobReady.notify_one();
    return true;
  }

  // Hands results over, in file order, under one lock. A result waits while too much is
  // held: for the file next in order, what the sink has not taken of it yet; for the
  // others, all that is held. False when the run is stopping.
  bool Hand(std::vector<FileResult>& results) {
    std::unique_lock lock(resultsMu);
    for (auto& r : results) {
      std::size_t bytes = r.hits.empty() ? 0 : r.hits.Bytes();
      room.wait(lock, [&] {
        if (stop || bytes == 0) return true;
        if (r.index == head) return slots.empty() || slots.front().bytes < kHeadBytes;
        return buffered < kBufferedBytes;
      });
      if (stop) return false;
      std::uint64_t at = r.index - head;
      if (slots.size() <= at) slots.resize(at + 1);
      Slot& s = slots[at];
      if (!s.present) s.path = std::move(r.path);
      s.present = true;
      if (bytes) s.batches.push_back(std::move(r.hits));
      s.bytes += bytes;
      buffered += bytes;
      s.done = r.done;
    }
    results.clear();
    // The committer looks in every millisecond; a wake-up per file would cost more.
    return true;
  }
};

// Collects a scan's hits; hands them over when they grow large.
class ResultSink : public HitSink {
 public:
  ResultSink(Pipeline& p, std::vector<Pipeline::FileResult>& results)
      : p_(p), results_(results) {}
  bool Add(std::uint64_t line, std::uint64_t column, TextView lineText) override {
    auto& r = results_.back();
    r.hits.Add(line, column, lineText);
    if (r.hits.Bytes() < kBatchBytes) return true;
    std::uint64_t index = r.index;
    if (!p_.Hand(results_)) return false;
    results_.push_back({index, {}, {}, false});
    return true;
  }

 private:
  Pipeline& p_;
  std::vector<Pipeline::FileResult>& results_;
};

void ScanFiles(Pipeline& p, const LineMatcher& shared, const AbortFlag& abort, FileSystem& fs,
               unsigned workers) {
  try {
    LineMatcher matcher(shared);
    std::vector<Pipeline::FileResult> results;
    std::vector<Text> paths;
    std::uint64_t first = 0;
    while (p.Take(workers, first, paths)) {
      for (std::size_t k = 0; k < paths.size(); ++k) {
        std::uint64_t index = first + k;
        results.push_back({index, paths[k], {}, false});
        // The file that is next in order is reported at once, so that its name shows
        // while it is scanned.
        if (index == p.head && !p.Hand(results)) return;
        if (results.empty()) results.push_back({index, {}, {}, false});
        ResultSink sink(p, results);
        // A stopped run scans no further file; a file that fails is passed over.
        if (!matcher.MatchesNothing() && abort.load(std::memory_order_relaxed) != kAbort) {
          try {
            if (auto source = fs.Open(paths[k])) matcher.Scan(*source, &abort, sink);
          } catch (...) {
          }
        }
        if (results.empty()) return;  // the run stopped while the sink handed entries over
        results.back().done = true;
      }
      if (!p.Hand(results)) return;
    }
  } catch (...) {
    p.failed = true;
    p.Stop();
  }
}

}  // namespace

SearchRun::SearchRun(SearchRequest request, const AbortFlag& abort, FileSystem& fs)
    : request_(std::move(request)), abort_(abort), fs_(fs) {}

RunEnd SearchRun::Run(const SearchSink& sink) noexcept {
  Pipeline p;
  std::optional<LineMatcher> matcher;  // outlives the threads that use it
  std::vector<std::thread> threads;
  RunEnd end = RunEnd::Finished;
  try {
    unsigned n = request_.threads ? request_.threads : std::thread::hardware_concurrency();
    if (n == 0) n = 1;
    threads.reserve(n + 1);  // a started thread is never dropped by a growing vector
    // n by value: the block may end before the walk reads it.
    threads.push_back(StartThread([&, n] {
      bool ok = true;
      // The walk looks at the stop before every folder, so a tree of empty folders ends
      // at once too.
      WalkStop stopped = [&] { return p.stop || abort_.load(std::memory_order_relaxed) == kAbort; };
      try {
        std::vector<Text> pending;
        FileVisitor visit = [&](const Text& path) {
          pending.push_back(path);
          return pending.size() < kWalkBatch || p.Add(pending);
        };
        Text top = WalkTopPath(request_.path, fs_.Separator());
        bool more = true;
        switch (request_.kind) {
          case PlaceKind::Tree:
            more = WalkFolderTree(fs_, top, visit, std::min(n, 4u), stopped);
            break;
          case PlaceKind::Folder: more = SearchFolder(fs_, top, visit, stopped); break;
          case PlaceKind::File: more = visit(request_.path); break;
        }
        if (more && !pending.empty()) p.Add(pending);
      } catch (...) {
        ok = false;
      }
      p.EndWalk(ok);
    }));
    // One search text for all scanning threads, each with its own buffers.
    matcher.emplace(request_.searchText, request_.caseMode);
    for (unsigned i = 0; i < n; ++i)
      threads.push_back(StartThread([&, n] { ScanFiles(p, *matcher, abort_, fs_, n); }));

    // Commit in order: every file that is done, from `head` on, in one go; then what the
    // next file (still being scanned) has found so far.
    struct Ready {
      bool announce;
      Text path;
      std::vector<HitBatch> batches;
    };
    bool announced = false;  // the file at `head` has been reported as being scanned
    std::vector<Ready> ready;
    for (bool finished = false; !finished;) {
      ready.clear();
      {
        std::unique_lock lock(p.resultsMu);
        auto allDone = [&] { return p.walkDone && p.head == p.produced; };
        p.room.wait_for(lock, kPoll, [&] {
          return p.stop || allDone() ||
                 (!p.slots.empty() && p.slots.front().present &&
                  (!announced || !p.slots.front().batches.empty() || p.slots.front().done));
        });
        if (p.stop) {
          end = p.failed ? RunEnd::Failed : RunEnd::Stopped;
          break;
        }
        std::size_t freed = 0;
        while (!p.slots.empty() && p.slots.front().present) {
          auto& s = p.slots.front();
          if (!s.done && announced && s.batches.empty()) break;
          ready.push_back(Ready{!announced, s.path, {}});
          ready.back().batches.swap(s.batches);
          freed += s.bytes;
          s.bytes = 0;
          if (!s.done) {
            announced = true;
            break;
          }
          p.slots.pop_front();
          ++p.head;
          announced = false;
        }
        p.buffered -= freed;
        if (!ready.empty()) p.room.notify_all();
        finished = allDone();
        if (finished && p.failed) end = RunEnd::Failed;
      }
      for (auto& r : ready) {
        // A stopped run hands over nothing more, not even what was already scanned.
        if (abort_.load(std::memory_order_relaxed) == kAbort) {
          end = RunEnd::Stopped;
          finished = true;
          break;
        }
        if (r.announce && sink.scanning) sink.scanning(r.path);
        if (sink.hits)
          for (auto& batch : r.batches) sink.hits(r.path, batch);
      }
      if (!finished && abort_.load(std::memory_order_relaxed) == kAbort) {
        end = RunEnd::Stopped;
        break;
      }
    }
  } catch (...) {
    end = RunEnd::Failed;
  }
  // A walk that the stop ended ends the run as if it had finished: it did not.
  if (end == RunEnd::Finished && abort_.load(std::memory_order_relaxed) == kAbort)
    end = RunEnd::Stopped;
  p.Stop();
  for (auto& t : threads)
    if (t.joinable()) t.join();
  return end;
}

}  // namespace pd::search::engine
