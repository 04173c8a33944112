#pragma once
// The orders the results list can be shown in: as the search found the hits, or by path
// (then line, then column). A list of a million entries is put in path order by sorting its
// files, not its entries: each file's entries are one run of the list, already in line and
// column order. The order is a view over the list, a row → entry table; the list itself
// stays as it was filled.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/text.h"
#include "search/results/result_list.h"

namespace pd::search::results {

enum class EntryOrder { Search = 0, Path = 1 };

// Compares two names, one part of a path each, as the file system does: <0, 0 or >0.
using NameCompare = std::function<int(TextView, TextView)>;

// Compares two paths part by part: a separator (\ or /) ends a name, so the entries of a
// folder stay together, before any name that the folder's name begins.
int ComparePaths(TextView a, TextView b, const NameCompare& names);

// The rows of the list's entries in the order, each row's entry: empty for the search
// order, whose rows are the entries themselves.
class EntryView {
 public:
  // The entry that the row shows; a row past the view's rows is its own entry.
  std::size_t EntryAt(std::size_t row) const { return row < rows_.size() ? rows_[row] : row; }
  // The row that shows the entry (the inverse, in time linear in the rows).
  std::size_t RowOf(std::size_t entry) const;
  bool empty() const { return rows_.empty(); }
  const std::vector<std::uint32_t>& Rows() const { return rows_; }

  // ResultList::FindPrefix through the rows: the first row from `start` on whose entry
  // begins so from its file's name on.
  std::size_t FindPrefix(const ResultList& list, TextView prefix, std::size_t start, bool wrap,
                         const std::function<bool(TextView, TextView)>& same) const;

  // Puts the list's entries in the order.
  void Arrange(const ResultList& list, EntryOrder order, const NameCompare& names);
  void Clear() { std::vector<std::uint32_t>().swap(rows_); }

 private:
  std::vector<std::uint32_t> rows_;
};

}  // namespace pd::search::results
