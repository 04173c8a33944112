#pragma once
// What a row of the results list draws: the entry's text with the tabs of its line laid
// out as spaces, and, when the hit lies past the row's right edge, the head (path and
// place) followed by 「…」 and the line from a little before the hit. The entry itself is
// left as it is: copies, saves and type-ahead see the tabs.
#include <cstddef>
#include <functional>

#include "common/text.h"
#include "search/results/hit_mark.h"

namespace pd::search::results {

// A tab stop every this many columns of the line text; a column is a byte of the
// character in the system code page (a full-width character takes two), as editors of
// Shift-JIS text count them.
inline constexpr std::size_t kTabColumns = 4;
// How many characters of the line before the hit a row brought to its hit keeps.
inline constexpr std::size_t kContextBeforeHit = 8;
inline constexpr char16_t kLeftOut = u'…';

struct RowText {
  Text text;
  TextRange mark;  // the hit's units in `text`
};

// The entry's text with each tab of its line (from `lineStart` on) replaced by the spaces
// up to the next stop; the mark moved with its units (a tab inside it stays marked).
RowText ExpandTabs(TextView entry, std::size_t lineStart, TextRange mark);

// When the end of the row's hit lies more than `room` pixels from the text's left edge
// (`width` measures a text in the row's font), the head, 「…」, then the line from
// kContextBeforeHit characters before the hit (fewer, down to none, while the hit would
// still not fit); the row as it is when its hit fits, has none, or leaving text out would
// not bring it nearer.
RowText BringHitIntoView(RowText row, std::size_t lineStart, int room,
                         const std::function<int(TextView)>& width);

}  // namespace pd::search::results
