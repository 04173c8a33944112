#pragma once
// Where a row of the results list marks its hit: the units of the entry text that show
// what the matcher matched. They come from the hit's record (its column and its length),
// never from searching the row's text again.
#include <cstddef>
#include <cstdint>

namespace pd::search::results {

// UTF-16 units [begin, end) of a text.
struct TextRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool empty() const { return begin >= end; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// lineStart: where the line text starts in the entry text (after "path //(n):{c}");
// column: the hit's 1-based column in the line, in units; hitLength: the hit's length in
// the line's units (not always the search text's: a half-width letter and its voicing
// mark are one letter when width is folded). The range stops at the line text's end: a line reported cut short may end
// inside its hit, or before it, and then nothing is marked.
TextRange HitMarkRange(std::size_t lineStart, std::size_t lineLength, std::uint64_t column,
                       std::size_t hitLength);

}  // namespace pd::search::results
