#include "search/chooser/choose_dir_wnd.h"

#include "common/files110_win.h"
#include "common/wide_win.h"
#include "search/chooser/chooser_rules.h"
#include "search/conditions/conditions_store_win.h"

namespace pd::search::chooser {

namespace {

constexpr wchar_t kClassName[] = L"Pindrake.frmChooseDir";

// Control ids; 1 and 2 stay free, they are what Enter and Escape send.
enum : int { kText1 = 101, kDir1, kDrive1, kCheck1, kList1, kCommand1, kCommand2, kMaskLabel, kMask,
             kConditionBoxes };

// Places in twips of the client area; the conditions' row below the rest.
constexpr TwipsRect kClientSize{0, 0, 6360, 3660};
constexpr TwipsRect kMaskLabelPlace{120, 3285, 1080, 255};
constexpr TwipsRect kMaskPlace{1200, 3240, 2400, 2400};  // with its dropped list
constexpr int kConditionBoxLeft = 3720, kConditionBoxWidth = 1260;
constexpr TwipsRect kConditionBoxPlace{kConditionBoxLeft, 3270, kConditionBoxWidth, 300};
constexpr TwipsRect kText1Place{120, 120, 4695, 270};
constexpr TwipsRect kDir1Place{120, 480, 2295, 2190};
constexpr TwipsRect kDrive1Place{120, 2760, 2295, 300};
constexpr TwipsRect kCheck1Place{2640, 600, 2055, 255};
constexpr TwipsRect kList1Place{2520, 960, 2415, 1710};
constexpr TwipsRect kCommand1Place{2520, 2760, 1215, 375};
constexpr TwipsRect kCommand2Place{3760, 2760, 1215, 375};

}  // namespace

frmChooseDir::frmChooseDir(SettingsStore store, TextView programFolder)
    : store_(std::move(store)),
      programFolder_(chooser::WithoutFinalSeparator(
          programFolder.empty() ? TextView(ProgramFolderPath()) : programFolder)) {}

frmChooseDir::~frmChooseDir() {
  // The program's end is no closing of the dialog: nothing is written here.
  quiet_ = true;
  if (hwnd()) DestroyWindow(hwnd());
}

Text frmChooseDir::StoredFolder() const { return store_.Get(kRecSection, kDirKey, programFolder_); }

void frmChooseDir::ChooseDir(TextView szTitle) {
  if (!hwnd() && !CreateWindowAndControls()) {
    ChosenDir.clear();  // no dialog to show: nothing is to be searched
    return;
  }
  SetWindowTextW(hwnd(), ToWide(szTitle).c_str());
  SetText1(StoredFolder());
  dir1_->SetPath(Text1Text());
  drive1_->SetDrive(chooser::DrivePart(dir1_->Path()));
  ShowConditions();
}

void frmChooseDir::Show(HWND owner) {
  if (!hwnd()) return;
  // The owner is known only now; an owned window stays above it and off the taskbar.
  if (owner && GetWindow(hwnd(), GW_OWNER) != owner)
    SetWindowLongPtrW(hwnd(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  lastFocus_ = text1_;
  RunModal(owner);
}

bool frmChooseDir::CreateWindowAndControls() {
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT;
  RECT outer{0, 0, Twips(kClientSize.width), Twips(kClientSize.height)};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  ClassSpec cls{kClassName};
  if (!Create(cls, L"", style, exStyle, CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
              outer.bottom - outer.top))
    return false;
  // A fixed tool window: moving and closing are all its system menu offers.
  if (HMENU sys = GetSystemMenu(hwnd(), FALSE)) {
    for (UINT item : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE})
      DeleteMenu(sys, item, MF_BYCOMMAND);
  }

  // Created in the order of the keyboard's Tab.
  text1_ = AddControl(L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE | kQuietControl, kText1,
                      kText1Place);
  dir1_ = std::make_unique<DirList>();
  if (dir1_->Create(hwnd(), kDir1, Pixels(kDir1Place))) KeepInPlace(dir1_->hwnd(), kDir1Place);
  drive1_ = std::make_unique<DriveList>();
  if (drive1_->Create(hwnd(), kDrive1, Pixels(kDrive1Place)))
    KeepInPlace(drive1_->hwnd(), kDrive1Place);
  check1_ = AddControl(L"BUTTON", L"大文字／小文字区別", WS_TABSTOP | BS_AUTOCHECKBOX, kQuietControl,
                       kCheck1, kCheck1Place);
  list1_ = AddControl(L"LISTBOX", L"", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                      WS_EX_CLIENTEDGE | kQuietControl, kList1, kList1Place);
  // Plain push buttons: neither is the default, so Enter and Escape press neither.
  command1_ = AddControl(L"BUTTON", L"OK", WS_TABSTOP | BS_PUSHBUTTON, kQuietControl, kCommand1,
                         kCommand1Place);
  command2_ = AddControl(L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, kQuietControl, kCommand2,
                         kCommand2Place);
  MakeConditionRow();
  if (!text1_ || !dir1_->hwnd() || !drive1_->hwnd() || !check1_ || !list1_ || !command1_ ||
      !command2_ || !mask_) {
    DestroyWindow(hwnd());
    return false;
  }
  dir1_->OnChange = [this] { SetText1(dir1_->Path()); };
  drive1_->OnChange = [this] { OnDriveChange(); };
  CreationSteps();
  return true;
}

void frmChooseDir::MakeConditionRow() {
  // After today's controls in the Tab order: the mask's label just before its box, so that
  // its access key leads there, then a box per flag row that the chooser shows.
  const conditions::ConditionRow* maskRow = conditions::FindRow(kRecSection, u"Mask");
  AddControl(L"STATIC", ToWide(maskRow ? maskRow->caption : TextView()).c_str(), SS_LEFT, kQuietControl,
             kMaskLabel, kMaskLabelPlace);
  mask_ = AddControl(L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, kQuietControl,
                     kMask, kMaskPlace);
  TwipsRect place = kConditionBoxPlace;
  int id = kConditionBoxes;
  for (const conditions::ConditionRow& row : conditions::ConditionTable()) {
    if (row.type != conditions::ConditionType::Flag || !(row.places & conditions::kInChooserRow)) continue;
    HWND box = AddControl(L"BUTTON", ToWide(row.caption).c_str(), WS_TABSTOP | BS_AUTOCHECKBOX, kQuietControl,
                          id++, place);
    conditionBoxes_.emplace_back(&row, box);
    place.left += kConditionBoxWidth;
  }
}

HWND frmChooseDir::ConditionBox(const conditions::ConditionRow& row) const {
  for (const auto& [shown, box] : conditionBoxes_)
    if (shown == &row) return box;
  return nullptr;
}

void frmChooseDir::ShowConditions() {
  // What the searches will use, as the store holds it now (the settings dialog and the
  // results window's menu change it too).
  const conditions::SearchConditions stored = conditions::ReadConditions(store_);
  for (const auto& [row, box] : conditionBoxes_)
    SendMessageW(box, BM_SETCHECK, row->isOn(stored) ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageW(mask_, CB_RESETCONTENT, 0, 0);
  for (const Text& entry : conditions::ReadMaskHistory(store_))
    SendMessageW(mask_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(entry).c_str()));
  SetWindowTextW(mask_, ToWide(stored.mask).c_str());
}

void frmChooseDir::StoreConditions() {
  conditions::SearchConditions chosen = conditions::ReadConditions(store_);
  for (const auto& [row, box] : conditionBoxes_) {
    row->turn(chosen, SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED);
    conditions::WriteCondition(store_, *row, chosen);
  }
  chosen.mask = WindowTextOf(mask_);
  if (const conditions::ConditionRow* maskRow = conditions::FindRow(kRecSection, u"Mask"))
    conditions::WriteCondition(store_, *maskRow, chosen);
  conditions::WriteMaskHistory(store_, conditions::MaskHistoryWith(conditions::ReadMaskHistory(store_), chosen.mask));
}

void frmChooseDir::CreationSteps() {
  SetText1(StoredFolder());
  SetText1(chooser::WithFinalSeparator(Text1Text()));
  dir1_->SetPath(Text1Text());
  drive1_->SetDrive(chooser::DrivePart(dir1_->Path()));

  std::vector<Text> stored;
  for (std::size_t i = 0; i < chooser::kHistoryKeys; ++i)
    stored.push_back(store_.Get(kHistorySection, chooser::HistoryKey(i)));
  history_ = chooser::HistoryFromStored(stored);
  for (const Text& entry : history_) {
    std::wstring item = ToWide(entry);
    SendMessageW(list1_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  // The box shows the choice that the searches will use.
  SendMessageW(check1_, BM_SETCHECK,
               CaseModeFromStored(store_.GetInt(kRecSection, kCaseKey, 0)) == 1 ? BST_CHECKED
                                                                                : BST_UNCHECKED,
               0);
}

void frmChooseDir::Confirm() {
  SetText1(chooser::WithFinalSeparator(Text1Text()));
  Text folder = Text1Text();
  store_.Set(kRecSection, kDirKey, folder);
  history_.insert(history_.begin(), folder);
  std::wstring item = ToWide(folder);
  SendMessageW(list1_, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  ChosenDir = folder;
  StoreConditions();
  // Written now as well: the program's exit destroys no window.
  WriteHistory();
  ShowWindow(hwnd(), SW_HIDE);
}

void frmChooseDir::Cancel() {
  ChosenDir.clear();
  ShowWindow(hwnd(), SW_HIDE);
}

void frmChooseDir::PickFromHistory() {
  LRESULT selected = SendMessageW(list1_, LB_GETCURSEL, 0, 0);
  if (selected < 0 || static_cast<std::size_t>(selected) >= history_.size()) return;
  SetText1(history_[static_cast<std::size_t>(selected)]);
  // A folder that has gone leaves the folder list where it is.
  if (dir1_->SetPath(Text1Text())) drive1_->SetDrive(chooser::DrivePart(dir1_->Path()));
}

void frmChooseDir::StoreCaseChoice() {
  bool checked = SendMessageW(check1_, BM_GETCHECK, 0, 0) == BST_CHECKED;
  store_.SetInt(kRecSection, kCaseKey, checked ? 1 : 0);
}

void frmChooseDir::WriteHistory() {
  for (const auto& [key, value] : chooser::HistoryWrites(history_))
    store_.Set(kHistorySection, key, value);
}

void frmChooseDir::OnText1Change() { ChosenDir = Text1Text(); }

void frmChooseDir::OnDriveChange() {
  // The folder list already on the chosen drive stays where it is; otherwise it goes to
  // the drive's current folder, and an unreadable drive leaves it alone.
  Text drive = drive1_->Drive();
  Text at = chooser::DrivePart(dir1_->Path());
  if (at.size() == 2 && drive.size() >= 2 && at[1] == u':' &&
      CompareStringOrdinal(AsWide(at).data(), 1, AsWide(drive).data(), 1, TRUE) == CSTR_EQUAL)
    return;
  dir1_->SetPath(drive);
}

Text frmChooseDir::Text1Text() const { return WindowTextOf(text1_); }

void frmChooseDir::SetText1(TextView text) {
  if (!text1_ || Text1Text() == text) return;
  SetWindowTextW(text1_, ToWide(text).c_str());
  // The edit control reports the change too; copying twice does no harm.
  OnText1Change();
}

LRESULT frmChooseDir::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (quiet_) return WindowBase::OnMessage(msg, wp, lp);
  switch (msg) {
    case WM_COMMAND: {
      int id = LOWORD(wp);
      int code = HIWORD(wp);
      if (id == kText1 && code == EN_CHANGE) OnText1Change();
      else if (id == kCheck1 && code == BN_CLICKED) StoreCaseChoice();
      else if (id == kList1 && code == LBN_SELCHANGE) PickFromHistory();
      else if (id == kCommand1 && code == BN_CLICKED) Confirm();
      else if (id == kCommand2 && code == BN_CLICKED) Cancel();
      // Enter and Escape arrive as IDOK and IDCANCEL: no button answers them.
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd(), focus)) lastFocus_ = focus;
      } else {
        SetFocus(lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : text1_);
      }
      return 0;
    case WM_DESTROY:
      // The close box: the history is written, and ChosenDir keeps its value.
      WriteHistory();
      return 0;
  }
  return WindowBase::OnMessage(msg, wp, lp);
}

void frmChooseDir::OnDestroyed() {
  text1_ = check1_ = list1_ = command1_ = command2_ = mask_ = lastFocus_ = nullptr;
  conditionBoxes_.clear();
  history_.clear();  // the next window reads it back from the store
  dir1_.reset();
  drive1_.reset();
}

}  // namespace pd::search::chooser
