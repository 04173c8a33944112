#include "windows/settings_dlg_wnd.h"

#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "common/control_subclass_win.h"
#include "common/dialogs_win.h"
#include "common/layout.h"
#include "common/strings.h"
#include "common/wide_win.h"
#include "common/window_base_wnd.h"
#include "common/window_placement_win.h"
#include "search/results/editor_command.h"

namespace pd {

static_assert(HOTKEYF_SHIFT == kHotKeyShift && HOTKEYF_CONTROL == kHotKeyControl && HOTKEYF_ALT == kHotKeyAlt &&
              HOTKEYF_EXT == kHotKeyExtended);

namespace {

constexpr wchar_t kCaption[] = L"Pindrake 設定";
constexpr TextView kHotKeyTaken = u"このホットキーは他のプログラムが使っているため設定できません。";
constexpr TextView kNotKept = u"設定を保存できませんでした。この設定は Pindrake を終わるまで有効です。";
constexpr TextView kProgramFilter =
    FilterOf(u"プログラム (*.exe)\0*.exe\0すべてのファイル (*.*)\0*.*\0");

namespace conditions = search::conditions;

// Places in twips of the client area: labels on the left, the fields beside them, the
// check boxes below them one under another, then OK and キャンセル.
constexpr int kClientWidth = 7440;
constexpr TwipsRect kEditorLabelPlace{120, 225, 1380, 255};
constexpr TwipsRect kEditorPlace{1560, 180, 3600, 2400};  // with its dropped list
constexpr TwipsRect kProgramLabelPlace{120, 645, 1380, 255};
constexpr TwipsRect kProgramPlace{1560, 600, 4440, 330};
constexpr TwipsRect kBrowsePlace{6120, 585, 1200, 360};
constexpr TwipsRect kArgumentsLabelPlace{120, 1095, 1380, 255};
constexpr TwipsRect kArgumentsPlace{1560, 1050, 5760, 330};
constexpr TwipsRect kArgumentsHintPlace{1560, 1440, 5760, 255};
constexpr TwipsRect kHotKeyLabelPlace{120, 1905, 1380, 255};
constexpr TwipsRect kHotKeyPlace{1560, 1860, 2400, 330};
constexpr TwipsRect kNoHitNoticePlace{1560, 2370, 5760, 300};
constexpr int kBoxStep = 360;  // from one check box to the next
// OK and キャンセル, below the last box; their top is moved down by the boxes.
constexpr TwipsRect kOkPlace{4800, 180, 1200, 375};
constexpr TwipsRect kCancelPlace{6120, 180, 1200, 375};
constexpr int kBottomMargin = 135;

// The flag rows, the ones the dialog shows, in the table's order.
std::vector<const conditions::ConditionRow*> FlagRows() {
  std::vector<const conditions::ConditionRow*> rows;
  for (const conditions::ConditionRow& row : conditions::ConditionTable())
    if (row.type == conditions::ConditionType::Flag) rows.push_back(&row);
  return rows;
}

// The top of the buttons: below the notice and one box per flag row.
int ButtonsTop() {
  return kNoHitNoticePlace.top + kBoxStep * (1 + static_cast<int>(FlagRows().size())) + 180;
}
TwipsRect Lowered(TwipsRect place, int top) {
  place.top = top;
  return place;
}

void SetText(HWND control, TextView text) { SetWindowTextW(control, ToWide(text).c_str()); }

bool IsChecked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void SetChecked(HWND box, bool on) {
  SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

class SettingsDialog : public WindowBase {
 public:
  SettingsDialog(HWND owner, const SettingsDialogValues& current, const SettingsDialogHooks& hooks)
      : owner_(owner), current_(current), hooks_(hooks) {}

  bool Create(SettingsField focus);
  // Runs the dialog until it ends; gives the confirmed values, if any.
  std::optional<SettingsDialogValues> Run();

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  bool MakeControls();
  void Load();
  void PlaceOnScreen();
  int EditorKindShown() const;
  void ShowArgumentsOf(int kind);
  SettingsDialogValues ValuesShown() const;
  void OnEditorChanged();
  void Browse();
  bool ProgramFound(const AppSettings& values);
  bool CommandFits(const AppSettings& values);
  void Confirm();
  void Finish(std::optional<SettingsDialogValues> result);
  void FocusControl(HWND control);
  void NextControl(WPARAM wp, LPARAM lp);
  static LRESULT HotKeyInput(const SubclassNext& next, UINT msg, WPARAM wp, LPARAM lp, void* data);
  void AfterHotKeyInput();

  HWND owner_;
  bool ownerWasEnabled_ = false;
  SettingsDialogValues current_;
  const SettingsDialogHooks& hooks_;
  std::optional<SettingsDialogValues> result_;
  HWND editor_ = nullptr, program_ = nullptr, browse_ = nullptr, arguments_ = nullptr;
  HWND argumentsHint_ = nullptr, hotKey_ = nullptr, noHitNotice_ = nullptr;
  std::vector<std::pair<const conditions::ConditionRow*, HWND>> conditionBoxes_;  // in the table's order
  HWND ok_ = nullptr, cancel_ = nullptr;
  HWND lastFocus_ = nullptr;
  HWND mnemonicLabel_ = nullptr;  // a label whose access key was pressed
  // The hot key the user chose: the last whole key typed into its box, or none after
  // Backspace or Delete there; the one the dialog opened with until then. A key that
  // another program holds never reaches the box, which then falls back to none: that
  // is no choice, and the box shows this key again.
  std::uint16_t hotKeyChosen_ = 0;
  // The argument box shows, greyed, what a preset passes; the user's own template, for
  // "other", is kept meanwhile (and stored as it is whatever the editor).
  int argumentsKind_ = kEditorNone;
  Text otherArguments_;
};

bool SettingsDialog::Create(SettingsField focus) {
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  // Twips before the window exists are at the system's DPI, which it starts with.
  RECT outer{0, 0, Twips(kClientWidth), Twips(ButtonsTop() + kOkPlace.height + kBottomMargin)};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  ClassSpec cls{kSettingsDialogClass};
  if (!WindowBase::Create(cls, kCaption, style, exStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                          outer.right - outer.left, outer.bottom - outer.top, owner_))
    return false;
  // A fixed dialog: moving and closing are all its system menu offers.
  if (HMENU sys = GetSystemMenu(hwnd(), FALSE)) {
    for (UINT item : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) DeleteMenu(sys, item, MF_BYCOMMAND);
  }
  if (!MakeControls()) {
    DestroyWindow(hwnd());
    return false;
  }
  Load();
  lastFocus_ = focus == SettingsField::HotKey ? hotKey_ : editor_;
  PlaceOnScreen();
  UseDialogKeys();
  return true;
}

bool SettingsDialog::MakeControls() {
  // Made in the order of the keyboard's Tab; each label just before its field, so that
  // its access key leads there.
  AddControl(L"STATIC", L"エディタ(&E):", SS_LEFT, kQuietControl, kSettingsEditorLabel, kEditorLabelPlace);
  editor_ = AddControl(L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kQuietControl,
                       kSettingsEditor, kEditorPlace);
  AddControl(L"STATIC", L"プログラム(&P):", SS_LEFT, kQuietControl, kSettingsProgramLabel, kProgramLabelPlace);
  program_ = AddControl(L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE | kQuietControl,
                        kSettingsProgram, kProgramPlace);
  browse_ = AddControl(L"BUTTON", L"参照(&B)...", WS_TABSTOP | BS_PUSHBUTTON, kQuietControl, kSettingsBrowse,
                       kBrowsePlace);
  AddControl(L"STATIC", L"引数(&A):", SS_LEFT, kQuietControl, kSettingsArgumentsLabel, kArgumentsLabelPlace);
  arguments_ = AddControl(L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE | kQuietControl,
                          kSettingsArguments, kArgumentsPlace);
  argumentsHint_ = AddControl(L"STATIC", L"置き換え: %path% %line% %column% %column16% %bytecolumn%",
                              SS_LEFT | SS_NOPREFIX, kQuietControl, kSettingsArgumentsHint, kArgumentsHintPlace);
  AddControl(L"STATIC", L"ホットキー(&H):", SS_LEFT, kQuietControl, kSettingsHotKeyLabel, kHotKeyLabelPlace);
  // The hotkey class is among the Windows 95 classes that the window base has the common
  // controls register (EnsureCommonControls) before the window is made.
  hotKey_ = AddControl(HOTKEY_CLASSW, L"", WS_TABSTOP, WS_EX_CLIENTEDGE | kQuietControl, kSettingsHotKey,
                       kHotKeyPlace);
  noHitNotice_ = AddControl(L"BUTTON", L"見つからなかったときに通知する(&N)", WS_TABSTOP | BS_AUTOCHECKBOX,
                            kQuietControl, kSettingsNoHitNotice, kNoHitNoticePlace);
  // A box per flag of the search conditions, captioned by its row, under the notice.
  bool boxesMade = true;
  TwipsRect place = kNoHitNoticePlace;
  for (const conditions::ConditionRow* row : FlagRows()) {
    place.top += kBoxStep;
    HWND box = AddControl(L"BUTTON", ToWide(row->caption).c_str(), WS_TABSTOP | BS_AUTOCHECKBOX, kQuietControl,
                          SettingsConditionBoxId(*row), place);
    boxesMade &= box != nullptr;
    conditionBoxes_.emplace_back(row, box);
  }
  const int buttonsTop = ButtonsTop();
  ok_ = AddControl(L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, kQuietControl, IDOK, Lowered(kOkPlace, buttonsTop));
  cancel_ = AddControl(L"BUTTON", L"キャンセル", WS_TABSTOP | BS_PUSHBUTTON, kQuietControl, IDCANCEL,
                       Lowered(kCancelPlace, buttonsTop));
  return editor_ && program_ && browse_ && arguments_ && argumentsHint_ && hotKey_ && noHitNotice_ && boxesMade &&
         ok_ && cancel_;
}

void SettingsDialog::Load() {
  // The kinds in their stored order; none has no name of its own.
  for (int kind = 0; kind < kEditorKindCount; ++kind) {
    const TextView name = kind == kEditorNone
                              ? TextView(u"(なし)")
                              : search::results::EditorName(static_cast<search::results::EditorKind>(kind));
    SendMessageW(editor_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(name).c_str()));
  }
  const AppSettings& settings = current_.settings;
  SendMessageW(editor_, CB_SETCURSEL, EditorKindFromStored(settings.editorKind), 0);
  SetText(program_, settings.editorProgram);
  // Up to the longest command line (past it OK says why it can't be): the box's own
  // limit would cut a pasted template without a word.
  SendMessageW(arguments_, EM_SETLIMITTEXT, search::results::kMaxCommandLine, 0);
  // A key without Ctrl or Alt would take that key from every program: the control gives
  // such a key with Ctrl+Alt instead.
  SendMessageW(hotKey_, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_ALT, 0));
  SendMessageW(hotKey_, HKM_SETHOTKEY, settings.hotKey, 0);
  hotKeyChosen_ = settings.hotKey;
  AddSubclass(hotKey_, &SettingsDialog::HotKeyInput, this);
  SetChecked(noHitNotice_, settings.noHitNotice);
  for (const auto& [row, box] : conditionBoxes_) SetChecked(box, row->isOn(current_.conditions));
  otherArguments_ = settings.editorArguments;
  ShowArgumentsOf(EditorKindShown());
}

void SettingsDialog::ShowArgumentsOf(int kind) {
  if (EditorTakesArguments(argumentsKind_)) otherArguments_ = WindowTextOf(arguments_);
  argumentsKind_ = kind;
  const bool takesArguments = EditorTakesArguments(kind);
  SetText(arguments_, takesArguments ? TextView(otherArguments_)
                                     : search::results::PresetArguments(static_cast<search::results::EditorKind>(kind)));
  EnableWindow(arguments_, takesArguments);
  EnableWindow(argumentsHint_, takesArguments);
}

void SettingsDialog::PlaceOnScreen() {
  // Over a visible owner; else (the program's hidden window) where the user is, near the
  // pointer that chose the command. Inside the work area either way.
  PlaceOverOwner(hwnd(), owner_);
}

std::optional<SettingsDialogValues> SettingsDialog::Run() {
  ownerWasEnabled_ = owner_ && IsWindowEnabled(owner_);
  RunModal(owner_);
  return result_;
}

int SettingsDialog::EditorKindShown() const {
  LRESULT selected = SendMessageW(editor_, CB_GETCURSEL, 0, 0);
  return selected == CB_ERR ? kEditorNone : EditorKindFromStored(static_cast<int>(selected));
}

SettingsDialogValues SettingsDialog::ValuesShown() const {
  SettingsDialogValues shownValues{.settings = {}, .conditions = current_.conditions};
  AppSettings& values = shownValues.settings;
  values.editorKind = EditorKindShown();
  values.editorProgram = CleanProgramPath(WindowTextOf(program_));
  values.editorArguments = EditorTakesArguments(argumentsKind_) ? WindowTextOf(arguments_) : otherArguments_;
  const auto shown = static_cast<std::uint16_t>(LOWORD(SendMessageW(hotKey_, HKM_GETHOTKEY, 0, 0)));
  values.hotKey = LOBYTE(shown) ? shown : hotKeyChosen_;
  values.noHitNotice = IsChecked(noHitNotice_);
  for (const auto& [row, box] : conditionBoxes_) row->turn(shownValues.conditions, IsChecked(box));
  return shownValues;
}

void SettingsDialog::OnEditorChanged() {
  const int kind = EditorKindShown();
  ShowArgumentsOf(kind);
  if (IsEditorPreset(kind) && hooks_.findEditor && CleanProgramPath(WindowTextOf(program_)).empty()) {
    Text found = hooks_.findEditor(kind);
    if (!found.empty()) SetText(program_, found);
  }
}

void SettingsDialog::Browse() {
  Text path = OpenFileDialog(hwnd(), kProgramFilter);
  if (path.empty()) return;
  SetText(program_, path);
  lastFocus_ = program_;
  FocusControl(program_);
}

bool SettingsDialog::ProgramFound(const AppSettings& values) {
  if (values.editorKind == kEditorNone) return true;
  const Text& program = values.editorProgram;
  if (!program.empty() && (!hooks_.programExists || hooks_.programExists(program))) return true;
  // Taken as it is, the editor would do nothing at all when a hit is opened.
  Text question;
  if (!program.empty())
    question = u"プログラム「" + program + u"」が見つかりません。";
  else if (IsEditorPreset(values.editorKind))
    question = Text(search::results::EditorName(static_cast<search::results::EditorKind>(values.editorKind))) +
               u" のプログラムが見つかりませんでした。";
  else
    question = u"エディタのプログラムが指定されていません。";
  lastFocus_ = program_;  // where the keyboard is once the box is answered
  if (ProgramMessageBox(hwnd(), question + u"\r\n参照して選びますか?", MB_YESNO) == IDYES && hwnd())
    Browse();
  else if (hwnd())
    FocusControl(program_);
  return false;
}

bool SettingsDialog::CommandFits(const AppSettings& values) {
  if (!EditorTakesArguments(values.editorKind)) return true;
  // The quoted program, a blank, the template: a longer line could never start (the
  // system takes no longer one, and a cut one would be another command).
  const std::size_t length = values.editorProgram.size() + 3 + values.editorArguments.size();
  if (length <= search::results::kMaxCommandLine) return true;
  lastFocus_ = arguments_;
  ShowProgramMessage(hwnd(), u"引数が長すぎるため、このエディタは起動できません。\r\n"
                             u"プログラムのパスと引数は合わせて 32763 文字までです (いまは " +
                                 DecimalText(length - 3) + u" 文字)。");
  if (hwnd()) FocusControl(arguments_);
  return false;
}

void SettingsDialog::Confirm() {
  SettingsDialogValues values = ValuesShown();
  if (!ProgramFound(values.settings) || !CommandFits(values.settings)) return;
  const std::uint16_t hotKey = values.settings.hotKey, openedWith = current_.settings.hotKey;
  if (hotKey != openedWith && hooks_.tryHotKey && !hooks_.tryHotKey(hotKey)) {
    SendMessageW(hotKey_, HKM_SETHOTKEY, openedWith, 0);
    hotKeyChosen_ = openedWith;
    lastFocus_ = hotKey_;  // where the keyboard is once the box is answered
    ShowProgramMessage(hwnd(), kHotKeyTaken);
    if (hwnd()) FocusControl(hotKey_);
    return;
  }
  if (hooks_.keep && !hooks_.keep(values)) ShowProgramMessage(hwnd(), kNotKept);
  Finish(std::move(values));
}

void SettingsDialog::Finish(std::optional<SettingsDialogValues> result) {
  result_ = std::move(result);
  // The owner is enabled before the dialog goes, so that the system gives it the
  // activation back instead of some other program's window.
  if (ownerWasEnabled_) EnableWindow(owner_, TRUE);
  DestroyWindow(hwnd());
}

LRESULT SettingsDialog::HotKeyInput(const SubclassNext& next, UINT msg, WPARAM wp, LPARAM lp, void* data) {
  auto* dialog = static_cast<SettingsDialog*>(data);
  const bool keyDown = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
  if (keyDown && (wp == VK_BACK || wp == VK_DELETE)) {
    // The way to choose none, the same on every system.
    next(HKM_SETHOTKEY, 0, 0);
    dialog->hotKeyChosen_ = 0;
    return 0;
  }
  const LRESULT result = next(msg, wp, lp);
  if (keyDown || msg == WM_KEYUP || msg == WM_SYSKEYUP || msg == WM_CHAR || msg == WM_SYSCHAR)
    dialog->AfterHotKeyInput();
  return result;
}

void SettingsDialog::AfterHotKeyInput() {
  const auto shown = static_cast<std::uint16_t>(LOWORD(SendMessageW(hotKey_, HKM_GETHOTKEY, 0, 0)));
  if (LOBYTE(shown)) {
    hotKeyChosen_ = shown;
    return;
  }
  // None shown with every modifier let go: the key after them never came.
  const bool modifierDown =
      GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0 || GetKeyState(VK_SHIFT) < 0;
  if (!modifierDown && hotKeyChosen_) SendMessageW(hotKey_, HKM_SETHOTKEY, hotKeyChosen_, 0);
}

void SettingsDialog::FocusControl(HWND control) {
  if (!control || !IsWindowEnabled(control)) return;
  SetFocus(control);
  // A field reached by the keyboard shows its text selected, as in any dialog.
  if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
}

void SettingsDialog::NextControl(WPARAM wp, LPARAM lp) {
  if (lp) {
    HWND target = reinterpret_cast<HWND>(wp);
    if (target && GetParent(target) == hwnd() && !(GetWindowLongW(target, GWL_STYLE) & WS_TABSTOP))
      mnemonicLabel_ = target;  // the next message moves on from it
    else
      FocusControl(target);
    return;
  }
  if (HWND label = mnemonicLabel_) {
    mnemonicLabel_ = nullptr;
    // A label's access key leads to its own field, and only while that takes input.
    FocusControl(GetWindow(label, GW_HWNDNEXT));
    return;
  }
  HWND focus = GetFocus();
  FocusControl(GetNextDlgTabItem(hwnd(), focus && IsChild(hwnd(), focus) ? focus : nullptr, wp != 0));
}

LRESULT SettingsDialog::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      const int id = LOWORD(wp), code = HIWORD(wp);
      if (id == IDOK && code == BN_CLICKED) Confirm();
      else if (id == IDCANCEL && code == BN_CLICKED) Finish(std::nullopt);
      else if (id == kSettingsEditor && code == CBN_SELCHANGE) OnEditorChanged();
      else if (id == kSettingsBrowse && code == BN_CLICKED) Browse();
      return 0;
    }
    case DM_GETDEFID: {
      // Enter presses the focused push button, else OK.
      HWND focus = GetFocus();
      int id = focus == browse_ || focus == cancel_ ? GetDlgCtrlID(focus) : IDOK;
      return MAKELRESULT(id, DC_HASDEFID);
    }
    case WM_NEXTDLGCTL:
      // The dialog keys send it for access keys (and on some systems for Tab).
      NextControl(wp, lp);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd(), focus)) lastFocus_ = focus;
      } else {
        SetFocus(lastFocus_ && IsWindow(lastFocus_) && IsWindowEnabled(lastFocus_) ? lastFocus_ : editor_);
      }
      return 0;
    case WM_CLOSE:
      Finish(std::nullopt);
      return 0;
  }
  return WindowBase::OnMessage(msg, wp, lp);
}

// The dialog open on this thread, if any.
thread_local SettingsDialog* t_open = nullptr;

}  // namespace

int SettingsConditionBoxId(const conditions::ConditionRow& row) {
  const std::vector<const conditions::ConditionRow*> rows = FlagRows();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == &row) return kSettingsConditionBoxes + static_cast<int>(i);
  return 0;
}

std::optional<SettingsDialogValues> ShowSettingsDialog(HWND owner, const SettingsDialogValues& current,
                                                       const SettingsDialogHooks& hooks, SettingsField focus) {
  if (t_open) {
    if (t_open->hwnd()) SetForegroundWindow(t_open->hwnd());
    return std::nullopt;
  }
  SettingsDialog dialog(owner, current, hooks);
  if (!dialog.Create(focus)) return std::nullopt;
  struct Open {
    explicit Open(SettingsDialog* d) { t_open = d; }
    ~Open() { t_open = nullptr; }
  } open(&dialog);
  return dialog.Run();
}

}  // namespace pd
