#include "search/search_run.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "search/folder_walk.h"

namespace pd::search {

namespace {

// At most this many files are between the walk and the sink: enumerated, being scanned,
// or scanned and waiting for the files before them.
constexpr std::uint64_t kWindowFiles = 4096;
// Entry text held for files that are not next in order, before their scans wait.
constexpr std::size_t kBufferedBytes = 64u << 20;
// A scanning thread hands its entries over in batches of about this size.
constexpr std::size_t kBatchBytes = 64u << 10;

std::size_t EntryBytes(const Text& t) { return t.size() * sizeof(char16_t) + 32; }

// The state the walk, the scanning threads and the committing thread share.
class Pipeline {
 public:
  struct Slot {
    Text path;
    std::vector<Text> entries;
    std::size_t bytes = 0;
    bool done = false;
  };

  std::mutex mu;
  std::condition_variable jobReady;   // scanning threads wait for files
  std::condition_variable slotReady;  // the committer waits for entries
  std::condition_variable room;       // the walk and held-back scans wait for room
  std::deque<Slot> slots;             // slots[i - head] is file i
  std::uint64_t head = 0, produced = 0, nextJob = 0;
  std::size_t buffered = 0;
  bool walkDone = false;
  bool stop = false;
  bool failed = false;

  // The walk's visitor: false once the run is stopping.
  bool Add(const Text& path) {
    std::unique_lock lock(mu);
    room.wait(lock, [&] { return stop || produced - head < kWindowFiles; });
    if (stop) return false;
    slots.push_back(Slot{path, {}, 0, false});
    ++produced;
    jobReady.notify_one();
    return true;
  }

  void EndWalk(bool ok) {
    std::lock_guard lock(mu);
    walkDone = true;
    if (!ok) failed = true;
    jobReady.notify_all();
    slotReady.notify_all();
  }

  void Stop() {
    std::lock_guard lock(mu);
    stop = true;
    jobReady.notify_all();
    slotReady.notify_all();
    room.notify_all();
  }

  // Hands a batch of file `index` over; waits while the file is not next in order and
  // too much is held. False when the run is stopping.
  bool Hand(std::uint64_t index, std::vector<Text>& batch, std::size_t bytes, bool done) {
    std::unique_lock lock(mu);
    room.wait(lock, [&] { return stop || index == head || buffered < kBufferedBytes; });
    if (stop) return false;
    Slot& s = slots[index - head];
    for (auto& e : batch) s.entries.push_back(std::move(e));
    batch.clear();
    s.bytes += bytes;
    buffered += bytes;
    s.done = done;
    if (index == head) slotReady.notify_all();
    return true;
  }
};

// Collects a scan's entries and hands them over in batches.
class BatchingSink : public EntrySink {
 public:
  BatchingSink(Pipeline& p, std::uint64_t index) : p_(p), index_(index) {}
  bool Add(Text&& entry) override {
    bytes_ += EntryBytes(entry);
    batch_.push_back(std::move(entry));
    if (bytes_ >= kBatchBytes) return Flush(false);
    return true;
  }
  bool Flush(bool done) {
    std::size_t b = bytes_;
    bytes_ = 0;
    return p_.Hand(index_, batch_, b, done);
  }

 private:
  Pipeline& p_;
  std::uint64_t index_;
  std::vector<Text> batch_;
  std::size_t bytes_ = 0;
};

void ScanFiles(Pipeline& p, const SearchRequest& req, const AbortFlag& abort, FileSystem& fs) {
  try {
    LineMatcher matcher(req.searchText, req.caseMode);
    for (;;) {
      std::uint64_t index;
      Text path;
      {
        std::unique_lock lock(p.mu);
        p.jobReady.wait(lock, [&] { return p.stop || p.nextJob < p.produced || p.walkDone; });
        if (p.stop || p.nextJob == p.produced) return;
        index = p.nextJob++;
        path = p.slots[index - p.head].path;
      }
      BatchingSink sink(p, index);
      // A stopped run scans no further file; a file that fails is passed over.
      if (!matcher.MatchesNothing() && abort.load(std::memory_order_relaxed) != kAbort) {
        try {
          if (auto source = fs.Open(path)) matcher.Scan(path, *source, &abort, sink);
        } catch (...) {
        }
      }
      if (!sink.Flush(true)) return;
    }
  } catch (...) {
    {
      std::lock_guard lock(p.mu);
      p.failed = true;
    }
    p.Stop();
  }
}

}  // namespace

SearchRun::SearchRun(SearchRequest request, const AbortFlag& abort, FileSystem& fs)
    : request_(std::move(request)), abort_(abort), fs_(fs) {}

RunEnd SearchRun::Run(const SearchSink& sink) noexcept {
  Pipeline p;
  std::vector<std::thread> threads;
  RunEnd end = RunEnd::Finished;
  try {
    unsigned n = request_.threads ? request_.threads : std::thread::hardware_concurrency();
    if (n == 0) n = 1;
    threads.emplace_back([&] {
      bool ok = true;
      try {
        FileVisitor visit = [&p](const Text& path) { return p.Add(path); };
        Text top = WalkTopPath(request_.path, fs_.Separator());
        switch (request_.kind) {
          case PlaceKind::Tree: WalkFolderTree(fs_, top, visit); break;
          case PlaceKind::Folder: SearchFolder(fs_, top, visit); break;
          case PlaceKind::File: visit(request_.path); break;
        }
      } catch (...) {
        ok = false;
      }
      p.EndWalk(ok);
    });
    for (unsigned i = 0; i < n; ++i)
      threads.emplace_back([&] { ScanFiles(p, request_, abort_, fs_); });

    // Commit in order: the entries of file `head`, then the next file's, and so on.
    bool announced = false;
    std::vector<Text> batch;
    for (;;) {
      if (abort_.load(std::memory_order_relaxed) == kAbort) {
        end = RunEnd::Stopped;
        break;
      }
      Text announce;
      bool fileDone = false;
      {
        std::unique_lock lock(p.mu);
        bool ready = p.slotReady.wait_for(lock, std::chrono::milliseconds(20), [&] {
          return p.stop || (p.walkDone && p.head == p.produced) ||
                 (!p.slots.empty() && (!announced || !p.slots.front().entries.empty() ||
                                       p.slots.front().done));
        });
        if (!ready) continue;
        if (p.stop) {
          end = p.failed ? RunEnd::Failed : RunEnd::Stopped;
          break;
        }
        if (p.head == p.produced) {
          if (p.failed) end = RunEnd::Failed;
          break;
        }
        auto& s = p.slots.front();
        if (!announced) {
          announce = s.path;
        } else {
          batch.swap(s.entries);
          p.buffered -= s.bytes;
          s.bytes = 0;
          fileDone = s.done;
          if (fileDone) {
            p.slots.pop_front();
            ++p.head;
            p.room.notify_all();
          }
        }
      }
      if (!announced) {
        announced = true;
        if (sink.scanning) sink.scanning(announce);
        continue;
      }
      if (!batch.empty() && sink.entries) sink.entries(batch);
      batch.clear();
      if (fileDone) announced = false;
    }
  } catch (...) {
    end = RunEnd::Failed;
  }
  p.Stop();
  for (auto& t : threads)
    if (t.joinable()) t.join();
  return end;
}

}  // namespace pd::search
