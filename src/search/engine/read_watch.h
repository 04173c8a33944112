#pragma once
// A file's source as the run reads it, telling afterwards whether any read of it failed:
// such a file was searched only in part, and the run counts it among those it could not
// read. A piece's threads read it at once; a failure is the only write.
#include <atomic>

#include "search/engine/byte_source.h"

namespace pd::search::engine {

class ReadWatch : public ByteSource {
 public:
  explicit ReadWatch(ByteSource& source) : source_(source) {}
  long long Read(void* buffer, std::size_t n) override { return Watched(source_.Read(buffer, n)); }
  std::optional<std::uint64_t> Size() const override { return source_.Size(); }
  bool Seek(std::uint64_t offset) override { return source_.Seek(offset); }
  long long ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override {
    return Watched(source_.ReadAt(offset, buffer, n));
  }
  bool ReadsAt() const override { return source_.ReadsAt(); }
  bool Failed() const { return failed_.load(std::memory_order_relaxed); }

 private:
  long long Watched(long long got) {
    if (got < 0) failed_.store(true, std::memory_order_relaxed);
    return got;
  }
  ByteSource& source_;
  std::atomic<bool> failed_{false};
};

}  // namespace pd::search::engine
