#include "search/results/hit_mark.h"

#include <algorithm>

namespace pd::search::results {

TextRange HitMarkRange(std::size_t lineStart, std::size_t lineLength, std::uint64_t column,
                       std::size_t hitLength) {
  if (column == 0 || hitLength == 0 || column - 1 >= lineLength) return {};
  const auto offset = static_cast<std::size_t>(column - 1);
  const std::size_t begin = lineStart + offset;
  return {begin, begin + std::min(hitLength, lineLength - offset)};
}

}  // namespace pd::search::results
