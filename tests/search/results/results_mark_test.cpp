// The hit marked in its row, read back from the list's own painting: the marked pixels
// must stand where the row's text puts the hit's units.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "common/handle_win.h"
#include "common/wide_win.h"
#include "search/results/results_test_support.h"
#include "search/results/results_wnd.h"
#include "search/results/window_picture.h"
#include "support/result_hits.h"

namespace pd::search::results {
namespace {

using namespace test;

// The width of a text in the list's font.
int Extent(HWND list, TextView text) {
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  return text.empty() ? 0 : size.cx;
}

struct MarkRow {
  const char* label;
  HitRow hit;
  std::size_t hitLength;
  Text marked;     // the units of the line that the row must mark
  Text shownLine;    // the line as the row draws it, when that is not the line itself
  Text shownMarked;  // what the row marks there, when that is not `marked`
};

const Text kLong = Text(300, u'x') + u"needle";

const MarkRow kMarkRows[] = {
    {"ASCII", {u"C:\\data\\a.txt", 3, 5, u"say needle here"}, 6, u"needle"},
    {"double-byte characters in the path and the line before the hit",
     {u"C:\\日本語\\メモ帳.txt", 12, 4, u"全角でneedleを探す"}, 6, u"needle"},
    {"half-width kana and kanji before the hit", {u"C:\\ｶﾅ\\x.txt", 7, 7, u"ｱｲｳ漢字 needle"}, 6,
     u"needle"},
    {"regardless of case: the second hit, not the path's or the first",
     {u"C:\\hello\\h.txt", 1, 7, u"hello HeLLo"}, 5, u"HeLLo"},
    {"full-width letters regardless of case", {u"C:\\w.txt", 2, 8, u"ｎｅｅｄｌｅ ＮＥＥＤＬＥ!"}, 6,
     u"ＮＥＥＤＬＥ"},
    // Width and kana found as one: the hit's own length, not the search text's.
    {"a half-width letter and its mark, found for one letter",
     {u"C:\\k.txt", 4, 3, u"株式ｶﾞｲｼｬ名簿", 5}, 4, u"ｶﾞｲｼｬ"},
    {"full-width letters found for a half-width letter and its mark",
     {u"C:\\k.txt", 5, 3, u"株式ガイシャ名簿", 4}, 5, u"ガイシャ"},
    // Tabs to the next stop of four columns; a full-width character is two.
    {"tabs before the hit", {u"C:\\t.txt", 6, 7, u"a\t日\tx\tneedle"}, 6, u"needle", u"a   日  x   needle"},
    {"a tab inside the hit", {u"C:\\t.txt", 7, 3, u"ab\tc needle"}, 3, u"\tc ", u"ab  c needle", u"  c "},
    // Past the right edge: the head, the ellipsis, eight characters before the hit.
    {"a hit past the row's width", {u"C:\\long.txt", 8, 301, kLong}, 6, u"needle", u"…xxxxxxxxneedle"},
    {"a hit past the width after tabs", {u"C:\\long.txt", 9, 301, u"\t\t" + kLong.substr(2) + u"\t"}, 6,
     u"needle", u"…xxxxxxxxneedle    "},
};

class ResultsMarkTest : public ResultsTest {
 protected:
  void Fill(uzr& w) {
    w.Show();
    // Tall enough for every row.
    SetWindowPos(w.hwnd(), nullptr, 0, 0, 720, 480, SWP_NOMOVE | SWP_NOZORDER);
    for (const MarkRow& row : kMarkRows) {
      w.SetHitLength(row.hitLength);
      AddHits(w, {row.hit});
    }
    EXPECT_TRUE(ActUntil(
        "the results window active", [&] { SetForegroundWindow(w.hwnd()); },
        [&] { return GetForegroundWindow() == w.hwnd(); }, {.settleMs = 500}));
    PumpFor(100);  // painted
  }
  // Where the row must mark its hit: the text's left edge plus the widths before and of it,
  // in the text as the table says the row draws it.
  std::pair<int, int> Expected(uzr& w, int item) {
    const auto [shown, mark] = Shown(w, item);
    int left = w.RowTextLeft(item) + Extent(w.List1(), TextView(shown).substr(0, mark.begin));
    return {left, left + Extent(w.List1(), TextView(shown).substr(mark.begin, mark.end - mark.begin))};
  }
  // The row's text as drawn and its hit there: the entry's head, then the table's line.
  std::pair<Text, TextRange> Shown(uzr& w, int item) {
    const MarkRow& row = kMarkRows[item];
    Text entry = w.Entry(static_cast<std::size_t>(item));
    TextRange mark = w.EntryMark(static_cast<std::size_t>(item));
    if (row.shownLine.empty()) return {entry, mark};
    const std::size_t lineStart = entry.size() - row.hit.lineText.size();
    Text shown = entry.substr(0, lineStart) + row.shownLine;
    const Text& marked = row.shownMarked.empty() ? row.marked : row.shownMarked;
    const std::size_t at = lineStart + row.shownLine.rfind(marked);
    return {shown, {at, at + marked.size()}};
  }
};

TEST_F(ResultsMarkTest, EachRowMarksItsHitAtItsPlace) {
  uzr w(Openers(), nullptr);
  Fill(w);
  HWND list = w.List1();
  WindowPicture picture(list);
  ASSERT_TRUE(picture.Valid());
  for (int i = 0; i < static_cast<int>(std::size(kMarkRows)); ++i) {
    const MarkRow& row = kMarkRows[i];
    SCOPED_TRACE(row.label);
    // The list still shows the entry text as it is.
    wchar_t shown[1024] = {};
    ListView_GetItemText(list, i, 0, shown, 1024);
    EXPECT_EQ(ToText(shown), w.Entry(static_cast<std::size_t>(i)));
    // The record's range covers the hit's own units of the line.
    Text entry = w.Entry(static_cast<std::size_t>(i));
    TextRange mark = w.EntryMark(static_cast<std::size_t>(i));
    ASSERT_LE(mark.end, entry.size());
    EXPECT_EQ(entry.substr(mark.begin, mark.end - mark.begin), row.marked);
    EXPECT_EQ(mark.begin, entry.size() - row.hit.lineText.size() + row.hit.column - 1);
    // The pixels in the highlight colour are exactly those of the hit.
    RECT bounds{};
    ASSERT_TRUE(ListView_GetItemRect(list, i, &bounds, LVIR_BOUNDS));
    auto [left, right] = Expected(w, i);
    auto [first, end] = picture.ColumnsWith(bounds, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_NEAR(first, left, 1);
    EXPECT_NEAR(end, right, 1);
    EXPECT_GT(right - left, 8);
  }
}

// The columns of a row that hold ink (a pixel not of the background) before `end`.
std::vector<int> InkColumns(const WindowPicture& picture, const RECT& row, int end, COLORREF background) {
  std::vector<int> columns;
  for (int x = std::max(0L, row.left); x < std::min<int>(end, row.right); ++x)
    for (int y = std::max(0L, row.top); y < row.bottom; ++y)
      if (picture.At(x, y) != background) {
        columns.push_back(x);
        break;
      }
  return columns;
}

// The same of a text drawn by this program alone from x, in the list's font and colours.
std::vector<int> InkColumnsOf(HWND list, TextView text, int x) {
  HDC screen = GetDC(list);
  HDC dc = CreateCompatibleDC(screen);
  const int width = Extent(list, text) + 4, height = 64;
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  const COLORREF background = GetSysColor(COLOR_WINDOW);
  SetBkColor(dc, background);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  RECT all{0, 0, width, height};
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, reinterpret_cast<const wchar_t*>(text.data()),
              static_cast<UINT>(text.size()), nullptr);
  std::vector<int> columns;
  for (int c = 0; c < width; ++c)
    for (int y = 0; y < height; ++y)
      if (GetPixel(dc, c, y) != background) {
        columns.push_back(x + c);
        break;
      }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(list, screen);
  return columns;
}

TEST_F(ResultsMarkTest, ARowDrawsItsTabsAsSpacesAndWhatItLeavesOutAsAnEllipsis) {
  uzr w(Openers(), nullptr);
  Fill(w);
  HWND list = w.List1();
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);  // no frame over a row
  PumpFor(100);
  WindowPicture picture(list);
  ASSERT_TRUE(picture.Valid());
  for (int i = 0; i < static_cast<int>(std::size(kMarkRows)); ++i) {
    if (kMarkRows[i].shownLine.empty()) continue;
    SCOPED_TRACE(kMarkRows[i].label);
    RECT bounds{};
    ASSERT_TRUE(ListView_GetItemRect(list, i, &bounds, LVIR_BOUNDS));
    const auto [shown, mark] = Shown(w, i);
    const auto [left, right] = Expected(w, i);
    // The row's text before its hit is exactly that text drawn alone: the spaces of its
    // tabs blank, its 「…」 inked; and its hit stays inside the row.
    EXPECT_EQ(InkColumns(picture, bounds, left, GetSysColor(COLOR_WINDOW)),
              InkColumnsOf(list, TextView(shown).substr(0, mark.begin), w.RowTextLeft(i)));
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_LE(right, client.right);
  }
}

TEST_F(ResultsMarkTest, ASelectedRowShowsItsHitInvertedAndReadable) {
  uzr w(Openers(), nullptr);
  Fill(w);
  HWND list = w.List1();
  SetFocus(list);
  ASSERT_EQ(GetFocus(), list);
  const int item = 1;  // the row with double-byte characters
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(list, item, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemState(list, 3, LVIS_FOCUSED, LVIS_FOCUSED);  // its dotted frame elsewhere
  WindowPicture picture(list);
  ASSERT_TRUE(picture.Valid());
  RECT bounds{};
  ASSERT_TRUE(ListView_GetItemRect(list, item, &bounds, LVIR_BOUNDS));
  auto [left, right] = Expected(w, item);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), inverse = GetSysColor(COLOR_HIGHLIGHTTEXT);
  ASSERT_NE(highlight, inverse);
  // The row's top line holds no glyph: there it shows the backgrounds alone.
  struct Probe {
    const char* label;
    int x;
    COLORREF want;
  };
  const Probe probes[] = {
      {"the row before its text", std::max(0L, bounds.left) + 1, highlight},
      {"just before the hit", left - 2, highlight},
      {"the hit's first column", left, inverse},
      {"inside the hit", (left + right) / 2, inverse},
      {"the hit's last column", right - 1, inverse},
      {"just after the hit", right + 1, highlight},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.label);
    EXPECT_EQ(picture.At(p.x, bounds.top), p.want) << "x " << p.x;
  }
  // The unselected rows keep the plain mark.
  RECT other{};
  ASSERT_TRUE(ListView_GetItemRect(list, 0, &other, LVIR_BOUNDS));
  EXPECT_EQ(picture.ColumnsWith(other, highlight).first, Expected(w, 0).first);
}

TEST_F(ResultsMarkTest, TheMarkScrollsWithItsRow) {
  uzr w(Openers(), nullptr);
  Fill(w);
  HWND list = w.List1();
  const int item = 3;
  const int before = w.RowTextLeft(item);
  ListView_Scroll(list, 60, 0);
  PumpFor(100);
  const int after = w.RowTextLeft(item);
  ASSERT_LT(after, before) << "the list did not scroll";
  WindowPicture picture(list);
  RECT bounds{};
  ASSERT_TRUE(ListView_GetItemRect(list, item, &bounds, LVIR_BOUNDS));
  auto [left, right] = Expected(w, item);
  auto [first, end] = picture.ColumnsWith(bounds, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_NEAR(first, left, 1);
  EXPECT_NEAR(end, right, 1);
}

}  // namespace
}  // namespace pd::search::results
