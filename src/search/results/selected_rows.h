#pragma once
// The selected rows of a long list, kept as ranges: every row of a million selected is one
// range, and a row unselected among them splits it. Rows are counted from 0.
#include <cstdint>
#include <map>

namespace pd::search::results {

class SelectedRows {
 public:
  void Clear();
  // Every row of a list of `count` rows.
  void SelectAll(std::int64_t count);
  void Set(std::int64_t row, bool selected);
  bool Contains(std::int64_t row) const;
  std::int64_t Count() const { return count_; }
  // The first selected row after `row` (-1: from the first row on); -1 when there is none.
  std::int64_t NextAfter(std::int64_t row) const;
  // The list now holds `count` rows: the rows past it are gone.
  void Truncate(std::int64_t count);

 private:
  std::map<std::int64_t, std::int64_t> ranges_;  // begin -> end; apart, never touching
  std::int64_t count_ = 0;
};

}  // namespace pd::search::results
