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
};

}  // namespace pd::search::engine
