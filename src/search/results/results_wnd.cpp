#include "search/results/results_wnd.h"

#include <commctrl.h>

#include "common/clipboard_win.h"
#include "common/dialogs_win.h"
#include "common/layout.h"
#include "common/resource_ids.h"
#include "common/wide_win.h"

namespace pd::search::results {

namespace {

constexpr wchar_t kClassName[] = L"Pindrake.uzr";
constexpr wchar_t kStopped[] = L"検索を中止しました";
constexpr wchar_t kIncomplete[] = L"検索を最後までできませんでした。一覧は一部です。";
constexpr int kListColumnTwips = 360;  // the column at the left that the list leaves free

enum ControlId { kStopId = 100, kOptionFirstId = 110, kLabelFirstId = 120, kListId = 130 };

// Places in twips.
constexpr TwipsRect kStopPlace{0, 0, 255, 255};
constexpr TwipsRect kOptionPlaces[3] = {
    {0, 360, 255, 255}, {0, 1200, 255, 255}, {0, 2040, 255, 255}};
constexpr TwipsRect kLabelPlaces[3] = {
    {0, 600, 255, 495}, {0, 1440, 255, 735}, {0, 2400, 255, 615}};
constexpr const wchar_t* kLabelCaptions[3] = {L"関 連 ", L"メ モ 帳", L"Ｄ  Ｉ  Ｒ"};
constexpr TwipsRect kWindowSize{60, 345, 9435, 2985};
// The list follows the client area (PlaceList); it is made empty-sized.
constexpr TwipsRect kListPlace{0, 0, 0, 0};

}  // namespace

uzr::uzr(HitOpeners openers, std::function<void()> stop)
    : openers_(std::move(openers)), stopSearch_(std::move(stop)) {}

uzr::~uzr() = default;

bool uzr::EnsureWindow() {
  if (hwnd()) return true;
  ClassSpec cls{kClassName};
  cls.icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_PINDRAKE));
  int w = TwipsToPixels(kWindowSize.width, 96), h = TwipsToPixels(kWindowSize.height, 96);
  if (!Create(cls, ToWide(kResultsTitle).c_str(), WS_OVERLAPPEDWINDOW, 0, CW_USEDEFAULT,
              CW_USEDEFAULT, w, h))
    return false;
  // Sized again at the window's own DPI now that it has one.
  SetWindowPos(hwnd(), nullptr, 0, 0, Twips(kWindowSize.width), Twips(kWindowSize.height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CreateControls();
  PlaceList();
  return true;
}

void uzr::CreateControls() {
  stop_ = AddControl(L"BUTTON", L"×", BS_PUSHBUTTON | WS_TABSTOP, 0, kStopId, kStopPlace);
  for (int i = 0; i < 3; ++i) {
    DWORD first = i == 0 ? WS_GROUP | WS_TABSTOP : 0;
    options_[i] = AddControl(L"BUTTON", L"", BS_AUTORADIOBUTTON | first, 0, kOptionFirstId + i,
                             kOptionPlaces[i]);
    AddControl(L"STATIC", kLabelCaptions[i], SS_LEFT, 0, kLabelFirstId + i, kLabelPlaces[i]);
  }
  SetMode(OpenMode::Notepad);
  list_ = AddControl(
      WC_LISTVIEWW, L"",
      WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS,
      WS_EX_CLIENTEDGE, kListId, kListPlace);
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  LVCOLUMNW col{};
  col.mask = LVCF_WIDTH;
  col.cx = 4000;
  ListView_InsertColumn(list_, 0, &col);
  SyncCount();
}

void uzr::PlaceList() {
  if (!list_) return;
  RECT client{};
  GetClientRect(hwnd(), &client);
  int left = Twips(kListColumnTwips);
  // A client area narrower than the column (or none, while minimized) leaves the list empty-sized.
  int width = std::max(0, static_cast<int>(client.right) - left);
  int height = std::max(0, static_cast<int>(client.bottom));
  MoveWindow(list_, left, 0, width, height, TRUE);
}

void uzr::OnDpiChanged() { PlaceList(); }

void uzr::SyncCount() {
  if (list_)
    ListView_SetItemCountEx(list_, static_cast<int>(entries_.size()),
                            LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void uzr::ClearList() {
  EnsureWindow();
  entries_.Clear();
  if (list_) {
    ListView_SetItemCountEx(list_, 0, 0);
    InvalidateRect(list_, nullptr, TRUE);
  }
}

void uzr::AddHits(TextView path, const engine::HitBatch& hits) {
  EnsureWindow();
  entries_.Add(path, hits);
  SyncCount();
}

void uzr::SetTitle(TextView title) {
  EnsureWindow();
  SetWindowTextW(hwnd(), ToWide(title).c_str());
}

void uzr::Show() {
  if (!EnsureWindow()) return;
  ShowWindow(hwnd(), IsIconic(hwnd()) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(hwnd());
}

OpenMode uzr::Mode() const {
  for (int i = 0; i < 3; ++i)
    if (options_[i] && SendMessageW(options_[i], BM_GETCHECK, 0, 0) == BST_CHECKED)
      return static_cast<OpenMode>(i);
  return OpenMode::Notepad;
}

void uzr::SetMode(OpenMode mode) {
  for (int i = 0; i < 3; ++i)
    if (options_[i])
      SendMessageW(options_[i], BM_SETCHECK, i == static_cast<int>(mode) ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool uzr::OpenEntry(std::size_t index) {
  if (index >= entries_.size()) return false;
  return OpenHit(entries_.At(index), Mode(), openers_);
}

Text uzr::SelectedText() const {
  Text out;
  if (!list_) return out;
  for (int i = ListView_GetNextItem(list_, -1, LVNI_SELECTED); i >= 0;
       i = ListView_GetNextItem(list_, i, LVNI_SELECTED)) {
    out += entries_.At(static_cast<std::size_t>(i));
    out += u"\r\n";
  }
  return out;
}

LRESULT uzr::OnListNotify(NMHDR* hdr) {
  switch (hdr->code) {
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(hdr);
      if ((info->item.mask & LVIF_TEXT) && info->item.cchTextMax > 0) {
        std::wstring text = ToWide(entries_.At(static_cast<std::size_t>(info->item.iItem)));
        std::size_t n = std::min<std::size_t>(text.size(), info->item.cchTextMax - 1);
        text.copy(info->item.pszText, n);
        info->item.pszText[n] = L'\0';
      }
      return 0;
    }
    case NM_DBLCLK: {
      auto* item = reinterpret_cast<NMITEMACTIVATE*>(hdr);
      if (item->iItem >= 0) OpenEntry(static_cast<std::size_t>(item->iItem));
      return 0;
    }
    case LVN_KEYDOWN: {
      auto* key = reinterpret_cast<NMLVKEYDOWN*>(hdr);
      bool ctrl = GetKeyState(VK_CONTROL) < 0;
      if (ctrl && key->wVKey == 'A') {
        ListView_SetItemState(list_, -1, LVIS_SELECTED, LVIS_SELECTED);
      } else if (ctrl && key->wVKey == 'C') {
        Text selected = SelectedText();
        if (!selected.empty()) ReplaceClipboardText(hwnd(), selected);
      }
      return 0;
    }
  }
  return 0;
}

LRESULT uzr::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      PlaceList();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wp) == kStopId && HIWORD(wp) == BN_CLICKED) {
        if (stopSearch_) stopSearch_();
        ShowProgramMessage(hwnd(), AsText(kStopped));
      }
      return 0;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr->hwndFrom == list_) return OnListNotify(hdr);
      break;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd());
      return 0;
  }
  return WindowBase::OnMessage(msg, wp, lp);
}

void uzr::ShowIncomplete() { ShowProgramMessage(hwnd(), AsText(kIncomplete)); }

void uzr::OnDestroyed() {
  // The entries go with the window; the next use starts afresh.
  entries_.Clear();
  stop_ = list_ = nullptr;
  for (HWND& o : options_) o = nullptr;
}

}  // namespace pd::search::results
