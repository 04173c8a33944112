#pragma once
// Puts hits into a results window as a search run hands them over.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "search/engine/hit_batch.h"
#include "search/results/results_wnd.h"

namespace pd::test {

struct HitRow {
  Text path;
  std::uint64_t line;
  std::uint64_t column;
  Text lineText;
  std::size_t length = 0;  // the hit's own length in the line (0: the search text's)
};

// Each row's hit, each file's hits as one batch, in the order given.
inline void AddHits(search::results::uzr& window, std::initializer_list<HitRow> rows) {
  for (const HitRow& row : rows) {
    search::engine::HitBatch batch;
    batch.Add(row.line, row.column, row.lineText, row.length);
    window.AddHits(row.path, batch);
  }
}

}  // namespace pd::test
