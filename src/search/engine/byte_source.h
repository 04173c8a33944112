#pragma once
// Where the line matcher reads a file's bytes from (a file of the platform; tests use memory).
#include <cstddef>
#include <cstdint>
#include <optional>

namespace pd::search::engine {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes; gives the number read, 0 at the end, or -1 on a read error.
  virtual long long Read(void* buffer, std::size_t n) = 0;
  // The number of bytes there are to read, when it is known.
  virtual std::optional<std::uint64_t> Size() const { return std::nullopt; }
  // Goes on reading at `offset` from the start; false when the source can't (it then
  // stays where it was). A large file is split into pieces that threads read at once,
  // each through a source of its own.
  virtual bool Seek(std::uint64_t /*offset*/) { return false; }
  // Reads up to n bytes at `offset` without moving where Read goes on, safely from several
  // threads at once; as Read gives. A large file is split into pieces that threads read at
  // once this way, all through the one source opened for it (never by its path again,
  // which may name another file by then). Sources that can't give -1.
  virtual long long ReadAt(std::uint64_t /*offset*/, void* /*buffer*/, std::size_t /*n*/) {
    return -1;
  }
  virtual bool ReadsAt() const { return false; }
};

// A piece of a source read through ReadAt from `at` on, as a source of its own.
class PieceSource : public ByteSource {
 public:
  PieceSource(ByteSource& file, std::uint64_t at) : file_(file), at_(at) {}
  long long Read(void* buffer, std::size_t n) override {
    long long got = file_.ReadAt(at_, buffer, n);
    if (got > 0) at_ += static_cast<std::uint64_t>(got);
    return got;
  }
  std::optional<std::uint64_t> Size() const override { return file_.Size(); }
  bool Seek(std::uint64_t offset) override {
    at_ = offset;
    return true;
  }

 private:
  ByteSource& file_;
  std::uint64_t at_;
};

}  // namespace pd::search::engine
