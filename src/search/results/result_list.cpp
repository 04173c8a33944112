#include "search/results/result_list.h"

namespace pd::search::results {

void ResultList::Add(TextView entry) {
  std::string bytes = ToUtf8(entry);
  if (blocks_.empty() || blocks_.back().size() + bytes.size() > blocks_.back().capacity()) {
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(kBlockBytes, bytes.size()));
  }
  std::string& block = blocks_.back();
  spans_.push_back({static_cast<std::uint32_t>(blocks_.size() - 1),
                    static_cast<std::uint32_t>(block.size()),
                    static_cast<std::uint32_t>(bytes.size())});
  block += bytes;
}

void ResultList::Clear() {
  blocks_.clear();
  spans_.clear();
}

Text ResultList::At(std::size_t index) const {
  if (index >= spans_.size()) return {};
  const Span& s = spans_[index];
  return FromUtf8(std::string_view(blocks_[s.block]).substr(s.offset, s.length));
}

}  // namespace pd::search::results
