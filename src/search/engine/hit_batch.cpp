#include "search/engine/hit_batch.h"

namespace pd::search::engine {

void HitBatch::Add(std::uint64_t line, std::uint64_t column, TextView lineText) {
  if (lines_.empty() || lines_.back().number != line) {
    lines_.push_back({line, text_.size(), lineText.size(), columns_.size()});
    text_.append(lineText);
  }
  columns_.push_back(column);
}

std::size_t HitBatch::Bytes() const {
  return sizeof(HitBatch) + lines_.capacity() * sizeof(Line) +
         text_.capacity() * sizeof(char16_t) + columns_.capacity() * sizeof(std::uint64_t);
}

void HitBatch::clear() {
  lines_.clear();
  text_.clear();
  columns_.clear();
}

}  // namespace pd::search::engine
