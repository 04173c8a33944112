#include "search/results/row_text.h"

#include <algorithm>
#include <vector>

#include "common/codepage.h"

namespace pd::search::results {

RowText ExpandTabs(TextView entry, std::size_t lineStart, TextRange mark) {
  lineStart = std::min(lineStart, entry.size());
  if (entry.find(u'\t', lineStart) == TextView::npos) return {Text(entry), mark};
  RowText row;
  if (mark.empty()) mark = {};
  row.text.reserve(entry.size() + 16);
  row.text.append(entry.substr(0, lineStart));
  // A mark in the head stays where it is; one in the line moves with its characters.
  if (mark.begin <= lineStart) row.mark.begin = mark.begin;
  if (mark.end <= lineStart) row.mark.end = mark.end;
  std::size_t column = 0;
  for (std::size_t i = lineStart; i < entry.size();) {
    const std::size_t units = CharUnitsAt(entry, i);
    if (mark.begin >= i && mark.begin < i + units) row.mark.begin = row.text.size();
    if (entry[i] == u'\t') {
      const std::size_t spaces = kTabColumns - column % kTabColumns;
      row.text.append(spaces, u' ');
      column += spaces;
    } else {
      row.text.append(entry.substr(i, units));
      column += static_cast<std::size_t>(codepage::CharByteWidth(entry.substr(i, units)));
    }
    if (mark.end > i && mark.end <= i + units) row.mark.end = row.text.size();
    i += units;
  }
  return row;
}

RowText BringHitIntoView(RowText row, std::size_t lineStart, int room,
                         const std::function<int(TextView)>& width) {
  const TextView text = row.text;
  lineStart = std::min(lineStart, text.size());
  if (row.mark.empty() || row.mark.begin < lineStart || row.mark.end > text.size() ||
      width(text.substr(0, row.mark.end)) <= room)
    return row;
  // The characters before the hit, at most kContextBeforeHit of them, never half a pair.
  std::vector<std::size_t> starts;
  for (std::size_t i = lineStart; i < row.mark.begin; i += CharUnitsAt(text, i)) starts.push_back(i);
  const std::size_t keep = std::min(kContextBeforeHit, starts.size());
  const TextView head = text.substr(0, lineStart);
  for (std::size_t context = keep;; --context) {
    const std::size_t from = context ? starts[starts.size() - context] : row.mark.begin;
    // Nothing would be left out: the row stays as it is.
    if (from == lineStart) return row;
    Text shown;
    shown.reserve(head.size() + 1 + text.size() - from);
    shown.append(head);
    shown.push_back(kLeftOut);
    const std::size_t begin = shown.size() + (row.mark.begin - from);
    shown.append(text.substr(from));
    const TextRange mark{begin, begin + (row.mark.end - row.mark.begin)};
    if (context == 0 || width(TextView(shown).substr(0, mark.end)) <= room) return {std::move(shown), mark};
  }
}

}  // namespace pd::search::results
