#include "search/results/entry_order.h"

#include <algorithm>

namespace pd::search::results {

namespace {
bool IsSeparator(char16_t u) { return u == u'\\' || u == u'/'; }

std::size_t NameEnd(TextView path, std::size_t from) {
  while (from < path.size() && !IsSeparator(path[from])) ++from;
  return from;
}
}  // namespace

int ComparePaths(TextView a, TextView b, const NameCompare& names) {
  std::size_t i = 0, j = 0;
  for (;;) {
    const bool aDone = i >= a.size(), bDone = j >= b.size();
    if (aDone || bDone) return aDone && bDone ? 0 : aDone ? -1 : 1;
    const std::size_t aEnd = NameEnd(a, i), bEnd = NameEnd(b, j);
    const TextView aName = a.substr(i, aEnd - i), bName = b.substr(j, bEnd - j);
    // Names that are equal as units are equal as names: only different ones are compared.
    if (aName != bName) {
      if (const int c = names(aName, bName); c != 0) return c;
    }
    // One path ends where the other goes on into a folder of that name.
    const bool aMore = aEnd < a.size(), bMore = bEnd < b.size();
    if (aMore != bMore) return aMore ? 1 : -1;
    i = aEnd + 1;
    j = bEnd + 1;
  }
}

std::size_t EntryView::RowOf(std::size_t entry) const {
  const auto at = std::find(rows_.begin(), rows_.end(), static_cast<std::uint32_t>(entry));
  return at == rows_.end() ? entry : static_cast<std::size_t>(at - rows_.begin());
}

std::size_t EntryView::FindPrefix(const ResultList& list, TextView prefix, std::size_t start, bool wrap,
                                  const std::function<bool(TextView, TextView)>& same) const {
  if (rows_.empty()) return list.FindPrefix(prefix, start, wrap, same);
  const std::size_t n = rows_.size();
  if (start >= n) {
    if (!wrap) return ResultList::npos;
    start = 0;
  }
  const char16_t* lastPath = nullptr;  // the path of the row before, when its name decided
  for (std::size_t left = wrap ? n : n - start, row = start; left > 0; --left, row = row + 1 == n ? 0 : row + 1) {
    const std::size_t entry = rows_[row];
    const TextView path = list.PathAt(entry);
    const std::size_t folder = path.find_last_of(u"\\/") + 1;  // 0 when there is none
    if (prefix.size() <= path.size() - folder) {
      // A prefix within the name decides for every row of the file alike.
      if (path.data() == lastPath) continue;
      lastPath = path.data();
      if (same(prefix, path.substr(folder, prefix.size()))) return row;
      continue;
    }
    lastPath = nullptr;
    const Text text = list.At(entry);
    const TextView fromName = TextView(text).substr(folder);
    if (fromName.size() >= prefix.size() && same(prefix, fromName.substr(0, prefix.size()))) return row;
  }
  return ResultList::npos;
}

void EntryView::Arrange(const ResultList& list, EntryOrder order, const NameCompare& names) {
  Clear();
  if (order == EntryOrder::Search || list.size() == 0) return;
  std::vector<ResultList::FileRun> runs = list.FileRuns();
  // Runs of one path keep the order the search gave them.
  std::stable_sort(runs.begin(), runs.end(), [&](const ResultList::FileRun& a, const ResultList::FileRun& b) {
    return a.path != b.path && ComparePaths(a.path, b.path, names) < 0;
  });
  std::vector<std::uint32_t> rows(list.size());
  auto into = rows.begin();
  for (std::size_t r = 0; r < runs.size();) {
    std::size_t last = r + 1;
    while (last < runs.size() && runs[last].path == runs[r].path) ++last;
    const bool inOrder = last == r + 1 && runs[r].inOrder;
    const auto first = into;
    for (; r < last; ++r)
      for (std::size_t e = runs[r].first; e < runs[r].end; ++e) *into++ = static_cast<std::uint32_t>(e);
    // A file listed in more than one run, or one whose hits came out of order (neither
    // happens in a search's own list), has its entries put in line and column order.
    if (!inOrder)
      std::stable_sort(first, into, [&](std::uint32_t a, std::uint32_t b) {
        const ResultList::Place pa = list.PlaceAt(a), pb = list.PlaceAt(b);
        return pa.line != pb.line ? pa.line < pb.line : pa.column < pb.column;
      });
  }
  rows_ = std::move(rows);
}

}  // namespace pd::search::results
