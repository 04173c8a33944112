#pragma once
// One row of the results list drawn with its hit marked, for the list's custom draw: the
// entry text as the list would show it, the hit's units in the system's highlight colours.
#include <windows.h>

#include <vector>

#include "common/text.h"
#include "search/results/hit_mark.h"

namespace pd::search::results {

struct RowColours {
  COLORREF text, back;          // the row
  COLORREF markText, markBack;  // its hit
};
// A plain row shows its hit in the highlight colours; a selected row in a focused list is
// in the highlight colours itself, so its hit takes them inverted and stays readable.
RowColours RowColoursFor(bool selected, bool listFocused);

// The width of the text in the DC's font, in pixels.
int TextWidth(HDC dc, TextView text);

// Fills the row and draws the text from x (the text's left edge), centred in the row's
// height, with the DC's font; the units of mark in the mark colours.
void DrawHitRow(HDC dc, const RECT& row, int x, TextView text, TextRange mark,
                const RowColours& colours);
// The same with several marks, in order and apart (the hits of a previewed line).
void DrawHitRow(HDC dc, const RECT& row, int x, TextView text, const std::vector<TextRange>& marks,
                const RowColours& colours);

}  // namespace pd::search::results
