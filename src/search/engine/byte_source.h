#pragma once
// Where the line matcher reads a file's bytes from: a file of the platform, or memory.
#include <cstddef>
#include <string_view>

namespace pd::search::engine {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes; gives the number read, 0 at the end, or -1 on a read error.
  virtual long long Read(void* buffer, std::size_t n) = 0;
};

// Bytes held in memory, handed out at most `step` bytes per read (tests use small steps
// to put buffer edges anywhere).
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes, std::size_t step = ~std::size_t{0})
      : bytes_(bytes), step_(step) {}
  long long Read(void* buffer, std::size_t n) override;

 private:
  std::string_view bytes_;
  std::size_t step_;
  std::size_t pos_ = 0;
};

}  // namespace pd::search::engine
