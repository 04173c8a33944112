#include "search/results/hit_row_win.h"

#include <algorithm>

namespace pd::search::results {

RowColours RowColoursFor(bool selected, bool listFocused) {
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  if (selected && listFocused) return {highlightText, highlight, highlight, highlightText};
  if (selected) return {GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE), highlightText, highlight};
  return {GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW), highlightText, highlight};
}

int TextWidth(HDC dc, TextView text) {
  SIZE size{};
  if (text.empty() || !GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text.data()),
                                            static_cast<int>(text.size()), &size))
    return 0;
  return size.cx;
}

namespace {

// Draws a piece with an opaque background from x to its end; gives that end.
int DrawPiece(HDC dc, const RECT& row, int x, int y, TextView piece, COLORREF text, COLORREF back) {
  if (piece.empty()) return x;
  const int right = x + TextWidth(dc, piece);
  RECT box{x, row.top, right, row.bottom};
  IntersectRect(&box, &box, &row);
  SetTextColor(dc, text);
  SetBkColor(dc, back);
  ExtTextOutW(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &box,
              reinterpret_cast<const wchar_t*>(piece.data()), static_cast<UINT>(piece.size()),
              nullptr);
  return right;
}
}  // namespace

void DrawHitRow(HDC dc, const RECT& row, int x, TextView text, TextRange mark,
                const RowColours& colours) {
  DrawHitRow(dc, row, x, text, std::vector<TextRange>{mark}, colours);
}

void DrawHitRow(HDC dc, const RECT& row, int x, TextView text, const std::vector<TextRange>& marks,
                const RowColours& colours) {
  SetBkColor(dc, colours.back);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &row, nullptr, 0, nullptr);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int y = row.top + (row.bottom - row.top - metrics.tmHeight) / 2;
  const int oldMode = SetBkMode(dc, OPAQUE);
  std::size_t done = 0;
  for (const TextRange& mark : marks) {
    const std::size_t begin = std::clamp(mark.begin, done, text.size());
    const std::size_t end = std::clamp(mark.end, begin, text.size());
    x = DrawPiece(dc, row, x, y, text.substr(done, begin - done), colours.text, colours.back);
    x = DrawPiece(dc, row, x, y, text.substr(begin, end - begin), colours.markText, colours.markBack);
    done = end;
  }
  DrawPiece(dc, row, x, y, text.substr(done), colours.text, colours.back);
  SetBkMode(dc, oldMode);
}

}  // namespace pd::search::results
