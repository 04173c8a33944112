#pragma once
// Bytes held in memory as the line matcher's source, handed out at most `step` bytes per
// read, so that tests can put buffer edges anywhere.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "search/engine/byte_source.h"

namespace pd::search::engine::test {

class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes, std::size_t step = ~std::size_t{0})
      : bytes_(bytes), step_(step) {}
  long long Read(void* buffer, std::size_t n) override {
    std::size_t k = std::min({n, step_, bytes_.size() - pos_});
    if (k) std::memcpy(buffer, bytes_.data() + pos_, k);
    pos_ += k;
    return static_cast<long long>(k);
  }
  std::optional<std::uint64_t> Size() const override { return bytes_.size(); }
  bool Seek(std::uint64_t offset) override {
    pos_ = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes_.size()));
    return true;
  }
  long long ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override {
    if (offset >= bytes_.size()) return 0;
    std::size_t k = std::min({n, step_, bytes_.size() - static_cast<std::size_t>(offset)});
    std::memcpy(buffer, bytes_.data() + offset, k);
    return static_cast<long long>(k);
  }
  bool ReadsAt() const override { return true; }

 private:
  std::string_view bytes_;
  std::size_t step_;
  std::size_t pos_ = 0;
};

}  // namespace pd::search::engine::test
