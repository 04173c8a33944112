#include "search/engine/hit_batch.h"

#include <algorithm>
#include <cstdint>

namespace pd::search::engine {

void HitBatch::Add(std::uint64_t line, std::uint64_t column, TextView lineText,
                   std::size_t length, std::uint64_t byteStart) {
  if (lines_.empty() || lines_.back().number != line) {
    lines_.push_back({line, byteStart, text_.size(), static_cast<std::uint32_t>(lineText.size()),
                      static_cast<std::uint32_t>(columns_.size())});
    text_.append(lineText);
  }
  columns_.push_back(column);
  // A hit lies within a line text of at most kMaxLineText units or a line's length.
  lengths_.push_back(static_cast<std::uint32_t>(std::min<std::size_t>(length, UINT32_MAX)));
}

std::size_t HitBatch::Bytes() const {
  return sizeof(HitBatch) + lines_.capacity() * sizeof(Line) +
         text_.capacity() * sizeof(char16_t) + columns_.capacity() * sizeof(std::uint64_t) +
         lengths_.capacity() * sizeof(std::uint32_t);
}

void HitBatch::clear() {
  lines_.clear();
  text_.clear();
  columns_.clear();
  lengths_.clear();
  encoding_ = Encoding::Undecided;
}

}  // namespace pd::search::engine
