#include "search/results/results_wnd.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <new>
#include <string>

#include "common/atomic_file_win.h"
#include "common/clipboard_win.h"
#include "common/dialogs_win.h"
#include "common/handle_win.h"
#include "common/layout.h"
#include "common/message_pump_win.h"
#include "common/resource_ids.h"
#include "common/strings.h"
#include "common/wide_win.h"
#include "search/results/entry_order_win.h"
#include "search/results/hit_row_win.h"
#include "search/results/list_count_win.h"
#include "search/results/list_keys_win.h"
#include "search/results/list_selection_win.h"
#include "search/results/open_plan.h"
#include "search/results/result_texts.h"
#include "search/results/row_text.h"

namespace pd::search::results {

namespace {

constexpr wchar_t kClassName[] = L"Pindrake.uzr";
constexpr wchar_t kStopped[] = L"検索を中止しました";
constexpr wchar_t kIncomplete[] = L"検索を最後までできませんでした。一覧は一部です。";
constexpr int kListColumnTwips = 360;  // the column at the left that the list leaves free
constexpr int kTextInsetTwips = 60;    // between a row's left edge and its text

enum ControlId { kStopId = 100, kOptionFirstId = 110, kLabelFirstId = 120, kListId = 130 };
enum MenuId {
  kOpenCmd = 200, kNotepadCmd, kFolderCmd, kCopyCmd, kCopyPathsCmd, kSaveCmd, kEditorCmd,
  kSettingsCmd, kSearchOrderCmd, kPathOrderCmd, kPreviewCmd,
  kConditionCmd  // the first condition entry; one per row of the menu's, in order
};
// Where the preview's choice is stored (1 on, 0 off).
constexpr TextView kPreviewSection = u"Settings";
constexpr TextView kPreviewKey = u"Preview";

// Where the window keeps the left strip's choice and the list's order.
constexpr TextView kResultsSection = u"Results";
constexpr TextView kModeKey = u"Mode";
constexpr TextView kOrderKey = u"Order";

constexpr TextView kResultsFileFilter =
    FilterOf(u"テキスト ファイル(*.txt)\0*.txt\0すべてのファイル(*.*)\0*.*\0");

// Past this much text a copy asks first (and offers the paths alone).
constexpr std::size_t kCopyWithoutAskingBytes = std::size_t{64} << 20;

// Over the window while it works: the arrow with the hourglass, as it still answers.
HCURSOR WorkingCursor() { return LoadCursorW(nullptr, IDC_APPSTARTING); }

bool SameIgnoringCase(TextView a, TextView b) {
  return CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.data()), static_cast<int>(a.size()),
                              reinterpret_cast<const wchar_t*>(b.data()), static_cast<int>(b.size()),
                              TRUE) == CSTR_EQUAL;
}

// Places in twips.
constexpr TwipsRect kStopPlace{0, 0, 255, 255};
constexpr TwipsRect kOptionPlaces[3] = {
    {0, 360, 255, 255}, {0, 1200, 255, 255}, {0, 2040, 255, 255}};
constexpr TwipsRect kLabelPlaces[3] = {
    {0, 600, 255, 495}, {0, 1440, 255, 735}, {0, 2400, 255, 615}};
constexpr const wchar_t* kLabelCaptions[3] = {L"関 連 ", L"メ モ 帳", L"Ｄ  Ｉ  Ｒ"};
constexpr int kBarGapTwips = 45;  // around the search bar's controls
constexpr int kBarRowTwips = 450;  // about the bar's row with the system's font
constexpr int kRerunWidthTwips = 1200;
constexpr int kStatusHeightTwips = 315;
// The list as tall as before the bar and the status line came.
constexpr TwipsRect kWindowSize{60, 345, 9435, 2985 + kBarRowTwips + kStatusHeightTwips};
// The list follows the client area (PlaceList); it is made empty-sized.
constexpr TwipsRect kListPlace{0, 0, 0, 0};

}  // namespace

// A copy or a save of the entries, on the window's thread: the window answers meanwhile
// (the list scrolls, a running search goes on filling it) but takes no command of its own,
// and counts as having a box up, so no search clears the list under it. Closing the
// window stops it; the close is done once it has stopped.
class uzr::LongWork {
 public:
  explicit LongWork(uzr& w) : window_(w), box_(w), oldCursor_(SetCursor(WorkingCursor())) {
    window_.working_ = true;
  }
  ~LongWork() {
    window_.working_ = false;
    SetCursor(oldCursor_);
  }
  LongWork(const LongWork&) = delete;
  LongWork& operator=(const LongWork&) = delete;

  // Lets the window answer when that is due; false once the work is to stop.
  bool GoOn() {
    if (!pump_.Pace()) programEnds_ = true;
    return !Stopped();
  }
  // Stopped by the user or by the program's end, not failed.
  bool Stopped() const { return programEnds_ || window_.closeAsked_; }

 private:
  uzr& window_;
  OwnBox box_;
  HCURSOR oldCursor_;
  PacedPump pump_;
  bool programEnds_ = false;
};

uzr::OwnBox::~OwnBox() {
  if (--window.ownBoxes_ == 0 && window.closeAsked_) {
    window.closeAsked_ = false;
    if (window.hwnd()) PostMessageW(window.hwnd(), WM_CLOSE, 0, 0);
  }
}

uzr::uzr(HitOpeners openers, std::function<void()> stop, SettingsStore store)
    : openers_(std::move(openers)), stopSearch_(std::move(stop)), store_(std::move(store)) {}

uzr::~uzr() = default;

bool uzr::EnsureWindow() {
  if (hwnd()) return true;
  ClassSpec cls{kClassName};
  cls.icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_PINDRAKE));
  previewOn_ = store_.GetInt(kPreviewSection, kPreviewKey, 1) != 0;
  // The pane comes below the list: the window is as much taller, the list as high as before.
  const int height = kWindowSize.height + (previewOn_ ? PreviewPane::kHeightTwips : 0);
  int w = TwipsToPixels(kWindowSize.width, 96), h = TwipsToPixels(height, 96);
  if (!Create(cls, ToWide(kResultsTitle).c_str(), WS_OVERLAPPEDWINDOW, 0, CW_USEDEFAULT,
              CW_USEDEFAULT, w, h))
    return false;
  // Sized again at the window's own DPI now that it has one.
  SetWindowPos(hwnd(), nullptr, 0, 0, Twips(kWindowSize.width), Twips(height),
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
  // The choices made in an earlier window; an unknown value gives the defaults.
  const int mode = store_.GetInt(kResultsSection, kModeKey, static_cast<int>(OpenMode::Notepad));
  SetMode(mode >= 0 && mode < 3 ? static_cast<OpenMode>(mode) : OpenMode::Notepad);
  order_ = store_.GetInt(kResultsSection, kOrderKey, 0) == static_cast<int>(EntryOrder::Path) ? EntryOrder::Path
                                                                                              : EntryOrder::Search;
  list_ = AddControl(
      WC_LISTVIEWW, L"",
      WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS,
      WS_EX_CLIENTEDGE, kListId, kListPlace);
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  HandleNavigationKeys(list_);
  KeepSelectAllAsRanges(list_);
  LVCOLUMNW col{};
  col.mask = LVCF_WIDTH;
  col.cx = 4000;
  ListView_InsertColumn(list_, 0, &col);
  if (preview_.Make(hwnd())) {
    preview_.UseFont(reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0)));
    if (previewOn_) ShowWindow(preview_.hwnd(), SW_SHOWNA);
  }
  ShowCount();
  HWND text = AddControl(WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0,
                         kBarTextId, kListPlace);
  HWND place = AddControl(L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS | SS_CENTERIMAGE, 0,
                          kBarPlaceId, kListPlace);
  HWND button = AddControl(L"BUTTON", L"再検索(&G)", BS_PUSHBUTTON | WS_TABSTOP, 0, kRerunId, kListPlace);
  bar_.Attach(text, place, button);
  status_.Attach(AddControl(L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_NOTIFY | SS_ENDELLIPSIS | SS_CENTERIMAGE,
                            0, kStatusId, kListPlace));
  ForwardBarTextKeys(text);
  for (HWND control : {list_, stop_, options_[0], options_[1], options_[2], button}) ForwardWindowKeys(control);
}

void uzr::PlaceList() {
  if (!list_) return;
  RECT client{};
  GetClientRect(hwnd(), &client);
  int left = Twips(kListColumnTwips);
  const int gap = Twips(kBarGapTwips);
  const int barHeight = bar_.Place(left, gap, static_cast<int>(client.right) - gap, Twips(kRerunWidthTwips), gap) + 2 * gap;
  const int statusHeight = Twips(kStatusHeightTwips);
  // A client area narrower than the column (or none, while minimized) leaves the list empty-sized.
  int width = std::max(0, static_cast<int>(client.right) - left);
  // Top to bottom: the search bar, the list, the preview pane, the status line.
  int height = std::max(0, static_cast<int>(client.bottom) - barHeight - statusHeight);
  const int pane = previewOn_ ? preview_.HeightIn(height) : 0;
  MoveWindow(list_, left, barHeight, width, height - pane, TRUE);
  preview_.Place(left, barHeight + height - pane, width, pane);
  if (HWND status = status_.Label1())
    MoveWindow(status, gap, barHeight + height, std::max(0, static_cast<int>(client.right) - 2 * gap), statusHeight, TRUE);
}

void uzr::SetPreviewOn(bool on) {
  previewOn_ = on;
  store_.SetInt(kPreviewSection, kPreviewKey, on ? 1 : 0);
  if (!preview_.hwnd()) return;
  ShowWindow(preview_.hwnd(), on ? SW_SHOWNA : SW_HIDE);
  PlaceList();
  if (on && list_) PreviewEntry(ListView_GetNextItem(list_, -1, LVNI_FOCUSED));
}

void uzr::PreviewEntry(int row) {
  if (!previewOn_ || row < 0 || static_cast<std::size_t>(row) >= entries_.size()) return;
  const std::size_t index = view_.EntryAt(static_cast<std::size_t>(row));
  PreviewPane::Entry e;
  e.place = entries_.FilePlaceAt(index);
  const ResultList::Place at = entries_.PlaceAt(index);
  e.column = at.column;
  e.lineText = at.lineText;
  // The pane shows fewer lines than it has rows, each side of the hit.
  const std::uint64_t rows = preview_.Rows();
  e.hits = entries_.FileHitsOnLines(index, at.line > rows ? at.line - rows : 1, at.line + rows);
  for (const ResultList::LineHit& h : e.hits)
    if (h.line == at.line && h.column == at.column) e.hitUnits = h.units;
  preview_.ShowEntry(std::move(e));
}

void uzr::OnDpiChanged() {
  if (list_) preview_.UseFont(reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0)));
  PlaceList();
}

bool uzr::ShowCount() {
  // Only a new count is set: each costs the list a scroll bar's update.
  if (!list_ || ListView_GetItemCount(list_) == static_cast<int>(entries_.size())) return false;
  SetListCount(list_, static_cast<int>(entries_.size()));
  return true;
}

void uzr::ClearList() {
  EnsureWindow();
  entries_.Clear();
  view_.Clear();
  running_ = false;
  preview_.Clear();
  if (list_) {
    ListView_SetItemCountEx(list_, 0, 0);
    InvalidateRect(list_, nullptr, TRUE);
  }
}

void uzr::AddHits(TextView path, const engine::HitBatch& hits) {
  AppendHits(path, hits);
  if (!running_ && order_ != EntryOrder::Search) Arrange();
  ShowCount();
}

bool uzr::AppendHits(TextView path, const engine::HitBatch& hits) {
  EnsureWindow();
  return entries_.Add(path, hits);
}

void uzr::SetHitLength(std::size_t units) { entries_.SetHitLength(units); }

void uzr::SetTitle(TextView title) {
  EnsureWindow();
  SetWindowTextW(hwnd(), ToWide(title).c_str());
}

void uzr::Show() {
  if (!EnsureWindow()) return;
  ShowWindow(hwnd(), IsIconic(hwnd()) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(hwnd());
}

void uzr::TakeKeyboard() {
  Show();
  if (!list_) return;
  lastFocus_ = list_;  // also when the window is activated later
  SetFocus(list_);
}

void uzr::RunStarted() {
  running_ = true;
  if (!view_.empty()) {
    view_.Clear();
    if (list_) InvalidateRect(list_, nullptr, TRUE);
  }
}

void uzr::RunEnded() {
  running_ = false;
  if (order_ != EntryOrder::Search) Arrange();
}

void uzr::SetOrder(EntryOrder order) {
  store_.SetInt(kResultsSection, kOrderKey, static_cast<int>(order));
  if (order == order_) return;
  order_ = order;
  if (!running_) Arrange();
}

void uzr::Arrange() {
  if (!list_) return;
  const int focused = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
  const std::size_t focusedEntry =
      focused >= 0 ? view_.EntryAt(static_cast<std::size_t>(focused)) : ResultList::npos;
  {
    HCURSOR old = SetCursor(WorkingCursor());
    view_.Arrange(entries_, order_, CompareFileNames);
    SetCursor(old);
  }
  // The rows show other entries now: none stays selected, the focused entry keeps the focus.
  ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
  if (focusedEntry != ResultList::npos && focusedEntry < entries_.size()) {
    const int row = static_cast<int>(view_.RowOf(focusedEntry));
    ListView_SetItemState(list_, row, LVIS_FOCUSED, LVIS_FOCUSED);
    ListView_EnsureVisible(list_, row, FALSE);
  }
  InvalidateRect(list_, nullptr, TRUE);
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

bool uzr::OpenEntry(std::size_t row) {
  if (row >= entries_.size()) return false;
  return OpenEntries({view_.EntryAt(row)}, Mode()) > 0;
}

std::vector<std::size_t> uzr::SelectedEntries() const {
  std::vector<std::size_t> selected;
  if (!list_) return selected;
  // Every row, as after Ctrl+A: told by the count alone. Wine's list looks through the
  // rows at each step of the walk below, which takes seconds for thousands.
  const auto count = static_cast<std::size_t>(ListView_GetSelectedCount(list_));
  // The entries in the order the rows show them.
  if (count == entries_.size()) {
    selected.resize(count);
    for (std::size_t i = 0; i < count; ++i) selected[i] = view_.EntryAt(i);
    return selected;
  }
  selected.reserve(count);
  for (int i = ListView_GetNextItem(list_, -1, LVNI_SELECTED); i >= 0;
       i = ListView_GetNextItem(list_, i, LVNI_SELECTED))
    selected.push_back(view_.EntryAt(static_cast<std::size_t>(i)));
  return selected;
}

Text uzr::SelectedText() const {
  const std::vector<std::size_t> selected = SelectedEntries();
  Text out(EntryLinesUnits(entries_, selected), u'\0');
  WriteEntryLines(entries_, selected, out.data());
  return out;
}

std::vector<std::size_t> uzr::ChosenEntries() const {
  std::vector<std::size_t> chosen = SelectedEntries();
  if (!list_) return chosen;
  int focused = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
  if (chosen.empty() && focused >= 0 && static_cast<std::size_t>(focused) < entries_.size())
    chosen.push_back(view_.EntryAt(static_cast<std::size_t>(focused)));
  return chosen;
}

TextRange uzr::EntryMark(std::size_t row) const {
  TextRange mark;
  entries_.At(view_.EntryAt(row), mark);
  return mark;
}

int uzr::RowTextLeft(int item) const {
  RECT label{};
  if (!list_ || !ListView_GetItemRect(list_, item, &label, LVIR_LABEL)) return 0;
  return label.left + Twips(kTextInsetTwips);
}

std::size_t uzr::OpenEntries(const std::vector<std::size_t>& entries, OpenMode mode) {
  std::vector<TextView> paths;
  paths.reserve(entries.size());
  for (std::size_t i : entries) paths.push_back(entries_.PathAt(i));
  std::vector<Text> targets = OpenTargets(paths, mode == OpenMode::Folder);
  targets.resize(CountToOpen(targets.size(), mode == OpenMode::Folder));
  std::size_t opened = 0;
  for (const Text& target : targets) {
    // Opening a program or a script with its associated program would run it.
    if (mode == OpenMode::Associated && RunsWhenOpened(target) &&
        Ask(RunsWhenOpenedQuestion(target)) != IDYES)
      continue;
    if (OpenTarget(target, mode, openers_)) ++opened;
  }
  return opened;
}

std::size_t uzr::OpenInEditor(const std::vector<std::size_t>& entries) {
  if (!openers_.editor) return 0;
  const std::size_t count = CountToOpen(entries.size(), false);
  std::size_t opened = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const ResultList::Place place = entries_.PlaceAt(entries[i]);
    if (place.line == 0) continue;
    EditorStart start;
    {
      OwnBox box(*this);  // the editor's first use may ask for the editor in a dialog
      start = openers_.editor(place.path, place.line, place.column, place.lineText);
    }
    if (start.outcome != EditorStart::Started) {
      TellEditorFailure(start);
      break;
    }
    ++opened;
  }
  return opened;
}

void uzr::TellEditorFailure(const EditorStart& start) {
  const Text editor = u"エディタ「" + start.editor + u"」";
  switch (start.outcome) {
    case EditorStart::ProgramMissing:
      // Uninstalled or moved since it was chosen: the settings are where to choose again.
      if (Ask(editor + u"が見つかりません。\r\n設定を開きますか?") == IDYES && showSettings && hwnd()) {
        OwnBox dialog(*this);
        showSettings(hwnd());
      }
      break;
    case EditorStart::TooLong:
      Tell(editor + u"のコマンドラインが長すぎるため (32,767 文字まで)、起動できませんでした。");
      break;
    case EditorStart::Failed:
      Tell(editor + u"を起動できませんでした。");
      break;
    case EditorStart::Started:
    case EditorStart::NotChosen:  // the user chose none: nothing to tell
      break;
  }
}

std::size_t uzr::CountToOpen(std::size_t count, bool folders) {
  const Text question = OpenQuestion(count, folders);
  if (question.empty()) return count;
  if (Ask(question) != IDYES) return 0;
  return std::min(count, kOpenAtMost);
}

int uzr::Ask(TextView question) {
  OwnBox box(*this);
  return ProgramMessageBox(hwnd(), question, MB_YESNO | MB_DEFBUTTON2);
}

void uzr::SelectAll() {
  // One range however long the list (KeepSelectAllAsRanges).
  ListView_SetItemState(list_, -1, LVIS_SELECTED, LVIS_SELECTED);
}

void uzr::CopySelected() {
  const std::vector<std::size_t> selected = SelectedEntries();
  if (selected.empty()) return;
  // Measured first, then written once into the clipboard's own memory.
  const std::size_t units = EntryLinesUnits(entries_, selected);
  if (units * sizeof(char16_t) > kCopyWithoutAskingBytes) {
    OwnBox box(*this);
    const int answer =
        ProgramMessageBox(hwnd(), CopyQuestion(selected.size(), units), MB_YESNOCANCEL | MB_DEFBUTTON3);
    if (answer == IDNO) CopyPaths(selected);
    if (answer != IDYES) return;
  }
  LongWork work(*this);
  ReplaceClipboardTextWith(hwnd(), units, [&](char16_t* into) {
    return WriteEntryLines(entries_, selected, into, [&] { return work.GoOn(); });
  });
}

void uzr::CopyPaths(const std::vector<std::size_t>& entries) {
  Text paths = PathLines(entries_, entries);
  if (!paths.empty()) ReplaceClipboardText(hwnd(), paths);
}

void uzr::SaveResults() {
  // The list as it is now: a running search goes on adding while the dialog is up.
  const std::size_t count = entries_.size();
  Text path;
  {
    OwnBox dialog(*this);
    path = SaveFileDialog(hwnd(), kResultsFileFilter);
  }
  if (path.empty()) return;
  bool saved = false;
  LongWork work(*this);
  try {
    // Written entry by entry: the list is never held a second time. A stopped save leaves
    // the file as it was.
    saved = ReplaceFileWith(path, [&](const ByteWriter& write) {
      return WriteResultsFile(entries_, count,
                              [&](std::string_view piece) { return work.GoOn() && write(piece); }, view_.Rows());
    });
  } catch (const std::bad_alloc&) {  // not even a piece of the file fits
  }
  if (!saved && !work.Stopped()) Tell(u"「" + path + u"」に保存できませんでした。");
}

void uzr::Tell(TextView message) {
  OwnBox box(*this);
  ShowProgramMessage(hwnd(), message);
}

void uzr::ShowListMenu(LPARAM at) {
  POINT place{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  if (place.x == -1 && place.y == -1) {
    // From the keyboard: under the focused row's text, kept inside the list.
    RECT client{}, row{};
    GetClientRect(list_, &client);
    int focused = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
    place = {client.left, client.top};
    if (focused >= 0 && ListView_GetItemRect(list_, focused, &row, LVIR_BOUNDS))
      place = {std::clamp<LONG>(RowTextLeft(focused), client.left, client.right),
               std::clamp<LONG>(row.bottom, client.top, client.bottom)};
    ClientToScreen(list_, &place);
  }
  // A click on no row offers only what needs no entry (the focused row is not chosen).
  bool onNoRow = false;
  if (GET_X_LPARAM(at) != -1 || GET_Y_LPARAM(at) != -1) {
    LVHITTESTINFO hit{};
    hit.pt = place;
    ScreenToClient(list_, &hit.pt);
    onNoRow = ListView_HitTest(list_, &hit) < 0;
  }
  const std::vector<std::size_t> chosen = onNoRow ? std::vector<std::size_t>{} : ChosenEntries();
  const UINT onChosen = chosen.empty() ? MF_GRAYED : MF_ENABLED;
  UniqueHmenu menu(CreatePopupMenu());
  if (!menu) return;
  AppendMenuW(menu.get(), MF_STRING | onChosen, kOpenCmd, L"開く(&O)\tEnter");
  AppendMenuW(menu.get(), MF_STRING | onChosen, kNotepadCmd, L"メモ帳で開く(&N)");
  AppendMenuW(menu.get(), MF_STRING | onChosen, kFolderCmd, L"フォルダを開く(&F)");
  AppendMenuW(menu.get(), MF_STRING | onChosen, kEditorCmd, L"エディタで開く(&E)\tShift+Enter");
  AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu.get(),
              MF_STRING | (!onNoRow && ListView_GetSelectedCount(list_) ? MF_ENABLED : MF_GRAYED),
              kCopyCmd, L"コピー(&C)\tCtrl+C");
  AppendMenuW(menu.get(), MF_STRING | onChosen, kCopyPathsCmd, L"パスだけコピー(&P)");
  AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu.get(), MF_STRING | (entries_.size() ? MF_ENABLED : MF_GRAYED), kSaveCmd,
              L"結果をファイルに保存(&S)...");
  UniqueHmenu orders(CreatePopupMenu());
  if (orders) {
    AppendMenuW(orders.get(), MF_STRING, kSearchOrderCmd, L"検索順(&S)");
    AppendMenuW(orders.get(), MF_STRING, kPathOrderCmd, L"パス順(&P)");
    CheckMenuRadioItem(orders.get(), kSearchOrderCmd, kPathOrderCmd,
                       order_ == EntryOrder::Path ? kPathOrderCmd : kSearchOrderCmd, MF_BYCOMMAND);
    // The menu owns its submenu once it holds it.
    if (AppendMenuW(menu.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(orders.get()), L"並べ替え(&R)"))
      orders.release();
  }
  AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu.get(), MF_STRING | (previewOn_ ? MF_CHECKED : MF_UNCHECKED), kPreviewCmd,
              L"プレビュー(&V)\tF8");
  // The conditions the menu shows, each checked as it is now; the entry turns it over.
  struct ConditionEntry {
    const conditions::ConditionRow* row;
    bool on;
  };
  std::vector<ConditionEntry> conditionEntries;
  for (const conditions::ConditionRow& row : conditions::ConditionTable()) {
    if (row.type != conditions::ConditionType::Flag || !(row.places & conditions::kInResultsMenu)) continue;
    const bool on = conditionOn && conditionOn(row);
    AppendMenuW(menu.get(), MF_STRING | (on ? MF_CHECKED : MF_UNCHECKED),
                kConditionCmd + static_cast<UINT>(conditionEntries.size()), ToWide(row.caption).c_str());
    conditionEntries.push_back({&row, on});
  }
  AppendMenuW(menu.get(), MF_STRING, kSettingsCmd, L"設定(&T)...");
  SetMenuDefaultItem(menu.get(), kOpenCmd, FALSE);
  UINT command = TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                place.x, place.y, 0, hwnd(), nullptr);
  if (!list_) return;  // the window went while the menu was up
  switch (command) {
    case kOpenCmd:
      OpenEntries(chosen, Mode());
      break;
    case kNotepadCmd:
      OpenEntries(chosen, OpenMode::Notepad);
      break;
    case kFolderCmd:
      OpenEntries(chosen, OpenMode::Folder);
      break;
    case kCopyCmd:
      CopySelected();
      break;
    case kCopyPathsCmd:
      CopyPaths(chosen);
      break;
    case kSaveCmd:
      SaveResults();
      break;
    case kEditorCmd:
      OpenInEditor(chosen);
      break;
    case kSearchOrderCmd:
      SetOrder(EntryOrder::Search);
      break;
    case kPathOrderCmd:
      SetOrder(EntryOrder::Path);
      break;
    case kPreviewCmd:
      SetPreviewOn(!previewOn_);
      break;
    case kSettingsCmd:
      if (showSettings) {
        OwnBox dialog(*this);
        showSettings(hwnd());
      }
      break;
    default:
      if (command >= kConditionCmd && command - kConditionCmd < conditionEntries.size() && setCondition) {
        const ConditionEntry& entry = conditionEntries[command - kConditionCmd];
        setCondition(*entry.row, !entry.on);
      }
      break;
  }
}

LRESULT uzr::OnCustomDraw(NMLVCUSTOMDRAW* draw) {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      const auto item = static_cast<int>(draw->nmcd.dwItemSpec);
      if (item < 0 || static_cast<std::size_t>(item) >= entries_.size()) return CDRF_DODEFAULT;
      RECT row{};
      if (!ListView_GetItemRect(list_, item, &row, LVIR_BOUNDS)) return CDRF_DODEFAULT;
      const std::size_t entry = view_.EntryAt(static_cast<std::size_t>(item));
      TextRange mark;
      const Text text = entries_.At(entry, mark);
      const std::size_t lineStart = text.size() - entries_.PlaceAt(entry).lineText.size();
      const UINT state = ListView_GetItemState(list_, item, LVIS_SELECTED | LVIS_FOCUSED);
      const bool focusedList = GetFocus() == list_;
      HDC dc = draw->nmcd.hdc;
      HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0)));
      // The row's tabs laid out, and a hit past the list's right edge brought into view.
      RECT client{};
      GetClientRect(list_, &client);
      const int left = RowTextLeft(item);
      const RowText shown = BringHitIntoView(ExpandTabs(text, lineStart, mark), lineStart, client.right - left,
                                             [dc](TextView piece) { return TextWidth(dc, piece); });
      DrawHitRow(dc, row, left, shown.text, shown.mark,
                 RowColoursFor((state & LVIS_SELECTED) != 0, focusedList));
      if ((state & LVIS_FOCUSED) && focusedList &&
          !(SendMessageW(list_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS))
        DrawFocusRect(dc, &row);
      SelectObject(dc, oldFont);
      return CDRF_SKIPDEFAULT;
    }
  }
  return CDRF_DODEFAULT;
}

LRESULT uzr::OnFindItem(const NMLVFINDITEMW* find) const {
  // Typing in the list: the list asks for the next entry that begins with what was typed.
  if (!(find->lvfi.flags & LVFI_PARTIAL) || !find->lvfi.psz) return -1;
  std::size_t start = find->iStart < 0 ? 0 : static_cast<std::size_t>(find->iStart);
  std::size_t at = view_.FindPrefix(entries_, AsText(std::wstring_view(find->lvfi.psz)), start,
                                    (find->lvfi.flags & LVFI_WRAP) != 0, SameIgnoringCase);
  return at == ResultList::npos ? -1 : static_cast<LRESULT>(at);
}

LRESULT uzr::OnListNotify(NMHDR* hdr) {
  switch (hdr->code) {
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(hdr);
      if ((info->item.mask & LVIF_TEXT) && info->item.cchTextMax > 0) {
        std::wstring text = ToWide(entries_.At(view_.EntryAt(static_cast<std::size_t>(info->item.iItem))));
        std::size_t n = std::min<std::size_t>(text.size(), info->item.cchTextMax - 1);
        text.copy(info->item.pszText, n);
        info->item.pszText[n] = L'\0';
      }
      return 0;
    }
    case NM_CUSTOMDRAW:
      return OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(hdr));
    case LVN_ODFINDITEMW:
      return OnFindItem(reinterpret_cast<NMLVFINDITEMW*>(hdr));
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(hdr);
      if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_FOCUSED) &&
          !(change->uOldState & LVIS_FOCUSED))
        PreviewEntry(change->iItem);
      return 0;
    }
    case NM_DBLCLK: {
      auto* item = reinterpret_cast<NMITEMACTIVATE*>(hdr);
      if (item->iItem < 0 || working_) return 0;
      if ((item->uKeyFlags & LVKF_SHIFT) || GetKeyState(VK_SHIFT) < 0)
        OpenInEditor({view_.EntryAt(static_cast<std::size_t>(item->iItem))});
      else
        OpenEntry(static_cast<std::size_t>(item->iItem));
      return 0;
    }
    case LVN_KEYDOWN: {
      auto* key = reinterpret_cast<NMLVKEYDOWN*>(hdr);
      bool ctrl = GetKeyState(VK_CONTROL) < 0;
      if (working_) {
        // The entries are being copied or saved: no command until that is done.
      } else if (ctrl && key->wVKey == 'A') {
        SelectAll();
      } else if (ctrl && key->wVKey == 'C') {
        CopySelected();
      } else if (key->wVKey == VK_F8) {
        SetPreviewOn(!previewOn_);
      } else if (key->wVKey == VK_RETURN && GetKeyState(VK_SHIFT) < 0) {
        OpenInEditor(ChosenEntries());
      } else if (key->wVKey == VK_RETURN) {
        OpenEntries(ChosenEntries(), Mode());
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
        Tell(AsText(kStopped));
      } else if (LOWORD(wp) >= kOptionFirstId && LOWORD(wp) < kOptionFirstId + 3 && HIWORD(wp) == BN_CLICKED) {
        // The user's choice comes back in the next window, also after a restart.
        store_.SetInt(kResultsSection, kModeKey, static_cast<int>(Mode()));
      } else if (LOWORD(wp) == kRerunId && HIWORD(wp) == BN_CLICKED) {
        if (rerun && !working_) rerun(bar_.CurrentText());
      } else if (LOWORD(wp) == kFindTextId) {
        bar_.FocusText();
      } else if (LOWORD(wp) == kStatusId && HIWORD(wp) == STN_CLICKED) {
        if (const Text unreadable = status_.UnreadableList(); !unreadable.empty() && !working_) Tell(unreadable);
      }
      return 0;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr->hwndFrom == list_) return OnListNotify(hdr);
      break;
    }
    case WM_ACTIVATE:
      // The keys go back where they were (the list at first) after a box or another window.
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd(), focus)) lastFocus_ = focus;
      } else if (!HIWORD(wp)) {  // not while minimized
        HWND back = lastFocus_ && IsChild(hwnd(), lastFocus_) ? lastFocus_ : list_;
        if (back) SetFocus(back);
      }
      return 0;
    case WM_CONTEXTMENU:
      if (list_ && reinterpret_cast<HWND>(wp) == list_) {
        if (!working_) ShowListMenu(lp);
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (working_ && LOWORD(lp) == HTCLIENT) {
        SetCursor(WorkingCursor());
        return TRUE;
      }
      break;
    case WM_CLOSE:
      if (ownBoxes_ > 0) {
        closeAsked_ = true;  // the work or box under way ends first; its end closes
        return 0;
      }
      DestroyWindow(hwnd());
      return 0;
  }
  return WindowBase::OnMessage(msg, wp, lp);
}

void uzr::ShowIncomplete() { Tell(AsText(kIncomplete)); }

void uzr::ShowListFull() {
  Tell(u"一覧が " + DecimalText(entries_.Bound()) + u" 件に達したので、検索を止めました。一覧は一部です。");
}

void uzr::ShowLimitedLines(std::uint64_t lines) {
  Tell(DecimalText(lines) + u" 行は正規表現の上限に達したか長すぎたため、最後までは検索できませんでした。");
}

void uzr::OnDestroyed() {
  // The entries go with the window; the next use starts afresh.
  entries_.Clear();
  view_.Clear();
  running_ = false;
  stop_ = list_ = lastFocus_ = nullptr;
  for (HWND& o : options_) o = nullptr;
  bar_.Detach();
  // The figures go with the entries; the bar keeps the last search, to run it again.
  status_.Detach();
  status_.Show({});
  status_.SetUnreadable({}, 0);
}

}  // namespace pd::search::results
