#include "search/results/selected_rows.h"

#include <iterator>

namespace pd::search::results {

void SelectedRows::Clear() {
  ranges_.clear();
  count_ = 0;
}

void SelectedRows::SelectAll(std::int64_t count) {
  Clear();
  if (count <= 0) return;
  ranges_.emplace(0, count);
  count_ = count;
}

bool SelectedRows::Contains(std::int64_t row) const {
  auto after = ranges_.upper_bound(row);
  return after != ranges_.begin() && row < std::prev(after)->second;
}

void SelectedRows::Set(std::int64_t row, bool selected) {
  if (row < 0 || Contains(row) == selected) return;
  auto next = ranges_.upper_bound(row);  // the first range that begins past the row
  if (!selected) {
    auto in = std::prev(next);
    const std::int64_t begin = in->first, end = in->second;
    ranges_.erase(in);
    if (begin < row) ranges_.emplace(begin, row);
    if (row + 1 < end) ranges_.emplace(row + 1, end);
    --count_;
    return;
  }
  const bool joinsBefore = next != ranges_.begin() && std::prev(next)->second == row;
  const bool joinsAfter = next != ranges_.end() && next->first == row + 1;
  if (joinsBefore) {
    auto before = std::prev(next);
    before->second = joinsAfter ? next->second : row + 1;
    if (joinsAfter) ranges_.erase(next);
  } else if (joinsAfter) {
    const std::int64_t end = next->second;
    ranges_.erase(next);
    ranges_.emplace(row, end);
  } else {
    ranges_.emplace(row, row + 1);
  }
  ++count_;
}

std::int64_t SelectedRows::NextAfter(std::int64_t row) const {
  const std::int64_t from = row < 0 ? 0 : row + 1;
  auto after = ranges_.upper_bound(from);
  if (after != ranges_.begin() && from < std::prev(after)->second) return from;
  return after == ranges_.end() ? -1 : after->first;
}

void SelectedRows::Truncate(std::int64_t count) {
  while (!ranges_.empty() && std::prev(ranges_.end())->first >= count) {
    auto last = std::prev(ranges_.end());
    count_ -= last->second - last->first;
    ranges_.erase(last);
  }
  if (!ranges_.empty() && std::prev(ranges_.end())->second > count) {
    auto last = std::prev(ranges_.end());
    count_ -= last->second - count;
    last->second = count;
  }
}

}  // namespace pd::search::results
