// 「Pindrake 設定」 driven as a user does: real keys from the dialog's own message loop,
// each checked for its effect and given again while the effect is missing.
#include "windows/settings_dlg_wnd.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "common/dialogs_win.h"
#include "common/wide_win.h"
#include "search/results/editor_command.h"
#include "support/app_settings_print.h"
#include "support/desktop_driver_win.h"
#include "support/dialog_driver.h"
#include "support/screen_rect_win.h"
#include "support/dpi_change_win.h"
#include "support/screen_report_win.h"
#include "support/test_folder.h"
#include "support/test_window_win.h"
#include "support/verified_input_win.h"

namespace pd {
namespace {

namespace conditions = search::conditions;
using conditions::SearchConditions;

constexpr std::uint16_t HotKey(int flags, int vk) { return static_cast<std::uint16_t>(flags << 8 | vk); }
constexpr std::uint16_t kCtrlAltP = HotKey(HOTKEYF_CONTROL | HOTKEYF_ALT, 'P');
constexpr std::uint16_t kCtrlShiftK = HotKey(HOTKEYF_CONTROL | HOTKEYF_SHIFT, 'K');

// One input of a script: given, its effect waited for, and given again while it is missing.
struct Step {
  std::string what;
  std::function<void(HWND dialog)> act;  // null: only wait
  std::function<bool(HWND dialog)> took;
};

HWND OpenDialog() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM lp) {
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        if (std::wstring(cls) != kSettingsDialogClass) return TRUE;
        *reinterpret_cast<HWND*>(lp) = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// Runs the dialog and its script: each step starts once the one before has taken, from
// a timer that the dialog's loop (and any box it opens) serves, so the keys pass through
// the dialog's own keyboard handling.
class Script {
 public:
  static constexpr DWORD kSettleMs = 2000, kDeadlineMs = 20000;

  static std::optional<SettingsDialogValues> Run(HWND owner, const SettingsDialogValues& current,
                                                 const SettingsDialogHooks& hooks, SettingsField focus,
                                                 std::vector<Step> steps) {
    Script script(std::move(steps));
    current_ = &script;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, &Script::Tick);
    std::optional<SettingsDialogValues> result = ShowSettingsDialog(owner, current, hooks, focus);
    KillTimer(nullptr, timer);
    // The step that ended the dialog is seen to take only now: no tick comes after it.
    if (script.next_ + 1 == script.steps_.size() && script.steps_[script.next_].took(OpenDialog()))
      ++script.next_;
    current_ = nullptr;
    EXPECT_EQ(script.next_, script.steps_.size())
        << "the dialog ended before its step \"" << script.StepName() << "\"";
    return result;
  }

 private:
  explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {}
  std::string StepName() const { return next_ < steps_.size() ? steps_[next_].what : "(none)"; }

  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Script* s = current_;
    if (!s || s->busy_) return;
    s->busy_ = true;
    s->Advance(OpenDialog());
    s->busy_ = false;
  }

  void Advance(HWND dialog) {
    const DWORD now = GetTickCount();
    if (next_ >= steps_.size()) {
      if (dialog && !failed_) {
        failed_ = true;
        ADD_FAILURE() << "the dialog is still open after its script\n" << test::ScreenReport();
      }
      if (dialog) PostMessageW(dialog, WM_CLOSE, 0, 0);
      return;
    }
    Step& step = steps_[next_];
    if (step.took(dialog)) {
      if (tries_ > 1) std::printf("[ retried  ] %s: took on try %d\n", step.what.c_str(), tries_);
      ++next_;
      tries_ = 0;
      return;
    }
    if (tries_ > 0 && now - last_ < kSettleMs) return;
    if (tries_ > 0 && now - first_ >= kDeadlineMs) {
      ADD_FAILURE() << "gave up after " << (now - first_) << " ms (given " << tries_
                    << " times) waiting for: " << step.what << "\n" << test::ScreenReport();
      failed_ = true;
      next_ = steps_.size();  // the dialog is closed at the next tick
      return;
    }
    if (tries_ == 0) first_ = now;
    if (step.act) step.act(dialog);
    last_ = GetTickCount();
    ++tries_;
  }

  static inline Script* current_ = nullptr;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int tries_ = 0;
  DWORD first_ = 0, last_ = 0;
  bool busy_ = false, failed_ = false;
};

// Real keys for the dialog, which is made the foreground window first. Each carries its
// scan code, as a keyboard's does: the hotkey control reads the key from it.
void Keys(HWND dialog, std::initializer_list<WORD> chord) {
  SetForegroundWindow(dialog);
  std::vector<INPUT> in;
  auto add = [&](WORD vk, DWORD flags) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = vk;
    i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    i.ki.dwFlags = flags;
    in.push_back(i);
  };
  for (WORD vk : chord) add(vk, 0);
  for (auto it = chord.end(); it != chord.begin();) add(*--it, KEYEVENTF_KEYUP);
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

// The steps that open every script and end most.
Step IsUp() {
  return {"the dialog shown and active", [](HWND d) { if (d) SetForegroundWindow(d); },
          [](HWND d) { return d && IsWindowVisible(d) && GetForegroundWindow() == d; }};
}
Step FocusOn(int id) {
  return {"the keyboard in control " + std::to_string(id), nullptr,
          [id](HWND d) { return GetFocus() == Item(d, id); }};
}
Step Inspect(std::string what, std::function<void(HWND)> check) {
  return {std::move(what), nullptr, [check](HWND d) {
            check(d);
            return true;
          }};
}
Step PressEnter() {
  return {"Enter to end the dialog", [](HWND d) { Keys(d, {VK_RETURN}); },
          [](HWND d) { return d == nullptr; }};
}
Step PressEsc() {
  return {"Esc to end the dialog", [](HWND d) { Keys(d, {VK_ESCAPE}); },
          [](HWND d) { return d == nullptr; }};
}
// An access key, and where it leads.
Step AccessKey(char letter, int landsOn) {
  return {std::string("Alt+") + letter + " to control " + std::to_string(landsOn),
          [letter](HWND d) { Keys(d, {VK_MENU, static_cast<WORD>(letter)}); },
          [landsOn](HWND d) { return GetFocus() == Item(d, landsOn); }};
}
// The user's choice in the editor list: its selection and the notice the list sends.
Step ChooseEditor(int kind) {
  return {"the editor list at " + std::to_string(kind),
          [kind](HWND d) {
            HWND list = Item(d, kSettingsEditor);
            SendMessageW(list, CB_SETCURSEL, kind, 0);
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(kSettingsEditor, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(list));
          },
          [kind](HWND d) { return SendMessageW(Item(d, kSettingsEditor), CB_GETCURSEL, 0, 0) == kind; }};
}
Step Type(int id, Text text) {
  return {"typing into control " + std::to_string(id),
          [id, text](HWND d) { test::TypeInto(Item(d, id), text); },
          [id, text](HWND d) { return test::ShownText(Item(d, id)) == text; }};
}

std::uint16_t HotKeyShown(HWND d) {
  return LOWORD(SendMessageW(Item(d, kSettingsHotKey), HKM_GETHOTKEY, 0, 0));
}
bool Checked(HWND d, int id) { return SendMessageW(Item(d, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The conditions table's rows that the dialog shows, and the box of one of them.
std::vector<const conditions::ConditionRow*> FlagRows() {
  std::vector<const conditions::ConditionRow*> rows;
  for (const conditions::ConditionRow& row : conditions::ConditionTable())
    if (row.type == conditions::ConditionType::Flag) rows.push_back(&row);
  return rows;
}
int BoxOf(TextView section, TextView key) {
  const conditions::ConditionRow* row = conditions::FindRow(section, key);
  return row ? SettingsConditionBoxId(*row) : -1;
}
const int kSkipBinaryBox = BoxOf(u"REC", u"SkipBinary"), kFoldBox = BoxOf(u"Settings", u"FoldWidthKana");
const int kCaseBox = BoxOf(u"REC", u"O-o"), kWordBox = BoxOf(u"REC", u"Word"), kRegexBox = BoxOf(u"REC", u"Regex");
// The conditions with some flags turned from the defaults.
SearchConditions With(const std::function<void(SearchConditions&)>& change) {
  SearchConditions c = conditions::DefaultConditions();
  change(c);
  return c;
}

Step CtrlShiftK() {
  return {"Ctrl+Shift+K", [](HWND d) { Keys(d, {VK_CONTROL, VK_SHIFT, 'K'}); },
          [](HWND d) { return HotKeyShown(d) == kCtrlShiftK; }};
}
// Enter that the dialog answers with its box (or boxes): taken by the driver and gone, and
// the dialog still up.
Step EnterAndTold(std::string what, const test::DialogDriver& driver, std::size_t boxes = 1) {
  return {"Enter, " + what, [](HWND d) { Keys(d, {VK_RETURN}); },
          [&driver, boxes](HWND d) {
            return driver.Taken().size() >= boxes && test::WindowsOf(GetCurrentProcessId(), L"#32770").empty() &&
                   d && IsWindowVisible(d);
          }};
}

// Hooks that note every call.
struct Recorder {
  std::vector<int> looked;
  std::vector<std::uint16_t> tried;
  bool accept = true;
  Text found = u"C:\\見つかった\\editor.exe";
  std::vector<AppSettings> kept;
  std::vector<SearchConditions> keptConditions;
  std::vector<bool> keptWhileUp;  // whether the dialog was still shown when they were kept
  bool keeps = true;
  std::set<Text> missing;  // programs not there
  SettingsDialogHooks Hooks() {
    SettingsDialogHooks hooks;
    hooks.findEditor = [this](int kind) {
      looked.push_back(kind);
      return found;
    };
    hooks.tryHotKey = [this](std::uint16_t key) {
      tried.push_back(key);
      return accept;
    };
    hooks.programExists = [this](TextView program) { return missing.count(Text(program)) == 0; };
    hooks.keep = [this](const SettingsDialogValues& confirmed) {
      kept.push_back(confirmed.settings);
      keptConditions.push_back(confirmed.conditions);
      HWND d = OpenDialog();
      keptWhileUp.push_back(d && IsWindowVisible(d));
      return keeps;
    };
    return hooks;
  }
};

struct SettingsDialogTest : ::testing::Test {
  test::HiddenWindow owner;  // stands for the program's hidden window
  Recorder recorder;
  // The conditions the dialog is shown with, and those it gave back at OK.
  SearchConditions shownConditions = conditions::DefaultConditions();
  std::optional<SearchConditions> chosenConditions;
  std::optional<AppSettings> Run(const AppSettings& current, std::vector<Step> steps,
                                 SettingsField focus = SettingsField::First) {
    std::optional<SettingsDialogValues> result =
        Script::Run(owner.hwnd(), {current, shownConditions}, recorder.Hooks(), focus, std::move(steps));
    chosenConditions.reset();
    if (!result) return std::nullopt;
    chosenConditions = result->conditions;
    return result->settings;
  }
};

const AppSettings kSakura{.editorKind = kEditorSakura,
                          .editorProgram = u"C:\\sakura\\sakura.exe",
                          .hotKey = kCtrlAltP};

TEST_F(SettingsDialogTest, ShowsTheValuesItIsGiven) {
  const struct {
    const char* label;
    AppSettings values;
    SearchConditions conditions = conditions::DefaultConditions();
  } rows[] = {
      {"defaults", {}},
      {"Sakura with a hot key, exactly as written", kSakura, With([](auto& c) { c.options.caseMode = 1; })},
      {"other, notice off, binary files left out, whole words",
       {.editorKind = kEditorOther,
        .editorProgram = u"D:\\エディタ\\e.exe",
        .editorArguments = u"-l %line% \"%path%\"",
        .hotKey = kCtrlShiftK,
        .noHitNotice = false},
       With([](auto& c) { c.options.skipBinary = c.options.wholeWord = true; })},
      {"width and kana as one and a regular expression, the rest as by default", {},
       With([](auto& c) { c.options.foldWidthKana = c.options.regex = true; })},
  };
  const std::vector<Text> names = {u"(なし)", u"サクラエディタ", u"秀丸エディタ", u"EmEditor",
                                   u"Visual Studio Code", u"Notepad++", u"その他"};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const AppSettings& v = row.values;
    shownConditions = row.conditions;
    auto result = Run(v, {IsUp(), Inspect("the values shown", [&](HWND d) {
      EXPECT_EQ(test::ShownText(d), u"Pindrake 設定");
      EXPECT_EQ(GetWindow(d, GW_OWNER), owner.hwnd());
      EXPECT_FALSE(IsWindowEnabled(owner.hwnd())) << "modal to its owner";
      HWND list = Item(d, kSettingsEditor);
      std::vector<Text> shown;
      for (int i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
        wchar_t item[64] = {};
        SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
        shown.push_back(ToText(item));
      }
      EXPECT_EQ(shown, names);
      EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), v.editorKind);
      EXPECT_EQ(test::ShownText(Item(d, kSettingsProgram)), v.editorProgram);
      // A preset's own arguments, greyed; the user's template for other.
      EXPECT_EQ(test::ShownText(Item(d, kSettingsArguments)),
                v.editorKind == kEditorOther ? v.editorArguments
                                                  : Text(search::results::PresetArguments(
                                                        static_cast<search::results::EditorKind>(v.editorKind))));
      EXPECT_EQ(HotKeyShown(d), v.hotKey);
      EXPECT_EQ(Checked(d, kSettingsNoHitNotice), v.noHitNotice);
      // A box for each flag of the conditions table, with its row's caption and value.
      for (const conditions::ConditionRow* flag : FlagRows()) {
        SCOPED_TRACE(ToUtf8(flag->key));
        HWND box = Item(d, SettingsConditionBoxId(*flag));
        ASSERT_TRUE(box);
        EXPECT_EQ(test::ShownText(box), flag->caption);
        EXPECT_EQ(Checked(d, SettingsConditionBoxId(*flag)), flag->isOn(row.conditions));
      }
      EXPECT_EQ(test::ShownText(Item(d, kFoldBox)), u"全角/半角・かなを区別しない(&Z)");
      EXPECT_EQ(GetWindowLongW(Item(d, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
      EXPECT_EQ(test::ShownText(Item(d, IDCANCEL)), u"キャンセル");
    }), PressEsc()});
    EXPECT_EQ(result, std::nullopt);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  }
}

TEST_F(SettingsDialogTest, EveryFieldChangedWithTheKeyboardAndEnterGivesTheNewValues) {
  const Text program = u"C:\\Program Files\\エディタ\\edit.exe";
  const Text arguments = u"/j %line%:%column% \"%path%\"";
  auto result = Run(kSakura, {
      IsUp(),
      FocusOn(kSettingsEditor),
      {"End in the editor list", [](HWND d) { Keys(d, {VK_END}); },
       [](HWND d) {
         return SendMessageW(Item(d, kSettingsEditor), CB_GETCURSEL, 0, 0) == kEditorOther &&
                IsWindowEnabled(Item(d, kSettingsArguments));
       }},
      AccessKey('P', kSettingsProgram),
      Type(kSettingsProgram, u"  \"" + program + u"\" "),
      AccessKey('A', kSettingsArguments),
      Type(kSettingsArguments, arguments),
      {"Alt+N turns the notice off", [](HWND d) { Keys(d, {VK_MENU, 'N'}); },
       [](HWND d) { return !Checked(d, kSettingsNoHitNotice); }},
      {"Alt+S leaves binary files out", [](HWND d) { Keys(d, {VK_MENU, 'S'}); },
       [](HWND d) { return Checked(d, kSkipBinaryBox); }},
      {"Alt+Z finds width and kana as one", [](HWND d) { Keys(d, {VK_MENU, 'Z'}); },
       [](HWND d) { return Checked(d, kFoldBox); }},
      {"Alt+C finds exactly as written", [](HWND d) { Keys(d, {VK_MENU, 'C'}); },
       [](HWND d) { return Checked(d, kCaseBox); }},
      {"Alt+W finds whole words", [](HWND d) { Keys(d, {VK_MENU, 'W'}); },
       [](HWND d) { return Checked(d, kWordBox); }},
      AccessKey('H', kSettingsHotKey),
      {"Ctrl+Shift+K in the hot key box", [](HWND d) { Keys(d, {VK_CONTROL, VK_SHIFT, 'K'}); },
       [](HWND d) { return HotKeyShown(d) == kCtrlShiftK; }},
      PressEnter(),
  });
  const AppSettings expected{.editorKind = kEditorOther,
                             .editorProgram = program,
                             .editorArguments = arguments,
                             .hotKey = kCtrlShiftK,
                             .noHitNotice = false};
  EXPECT_EQ(result, expected);
  const SearchConditions expectedConditions = With([](auto& c) {
    c.options.skipBinary = c.options.foldWidthKana = c.options.wholeWord = true;
    c.options.caseMode = 1;
  });
  EXPECT_EQ(chosenConditions, expectedConditions);
  EXPECT_EQ(recorder.keptConditions, std::vector<SearchConditions>{expectedConditions});
  EXPECT_EQ(recorder.tried, (std::vector<std::uint16_t>{kCtrlShiftK}));
  EXPECT_TRUE(recorder.looked.empty()) << "the program box was not empty";
  EXPECT_EQ(recorder.kept, std::vector<AppSettings>{expected});
  EXPECT_EQ(recorder.keptWhileUp, std::vector<bool>{true}) << "kept before the dialog went";
}

TEST_F(SettingsDialogTest, EscAltF4AndCancelGiveNothing) {
  const struct {
    const char* label;
    Step end;
  } rows[] = {
      {"Esc", PressEsc()},
      {"Alt+F4", {"Alt+F4", [](HWND d) { Keys(d, {VK_MENU, VK_F4}); }, [](HWND d) { return !d; }}},
      {"キャンセル", {"キャンセル pressed", [](HWND d) { test::PressButton(Item(d, IDCANCEL)); },
                      [](HWND d) { return !d; }}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    recorder = {};
    // The hot key box takes every key with Alt as a hot key: the end comes from another field.
    auto result = Run(kSakura, {
        IsUp(),
        AccessKey('H', kSettingsHotKey),
        CtrlShiftK(),
        {"Tab to the notice box", [](HWND d) { Keys(d, {VK_TAB}); },
         [](HWND d) { return GetFocus() == Item(d, kSettingsNoHitNotice); }},
        {"Alt+S", [](HWND d) { Keys(d, {VK_MENU, 'S'}); },
         [](HWND d) { return Checked(d, kSkipBinaryBox); }},
        row.end,
    });
    EXPECT_EQ(result, std::nullopt);
    EXPECT_TRUE(recorder.tried.empty()) << "no hot key is tried without OK";
    EXPECT_TRUE(recorder.kept.empty()) << "nothing is kept without OK";
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  }
}

TEST_F(SettingsDialogTest, ARefusedHotKeyIsToldKeepsTheDialogAndTheOldKey) {
  const struct {
    const char* label;
    Step end;
    std::optional<AppSettings> result;
  } rows[] = {
      {"then Esc", PressEsc(), std::nullopt},
      {"then Enter with the old key", PressEnter(), kSakura},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    recorder = {};
    recorder.accept = false;
    test::DialogDriver driver({{kProgramTitle, test::PressOk}});
    auto result = Run(kSakura, {
        IsUp(),
        FocusOn(kSettingsHotKey),
        CtrlShiftK(),
        EnterAndTold("refused and told", driver),
        Inspect("the old key back", [](HWND d) { EXPECT_EQ(HotKeyShown(d), kCtrlAltP); }),
        IsUp(),
        FocusOn(kSettingsHotKey),
        row.end,
    }, SettingsField::HotKey);
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(recorder.tried, (std::vector<std::uint16_t>{kCtrlShiftK})) << "the old key is not tried";
    EXPECT_EQ(recorder.kept, row.result ? std::vector<AppSettings>{*row.result} : std::vector<AppSettings>{})
        << "the refused key's OK keeps nothing";
    auto taken = driver.Taken();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].text, L"このホットキーは他のプログラムが使っているため設定できません。");
    EXPECT_EQ(taken[0].buttons, 1);
    EXPECT_TRUE(driver.Unexpected().empty());
  }
}

// A hot key held elsewhere, as another program holds one: the system gives its chord to
// the holder, never to the dialog's box.
class HeldHotKey : public WindowBase {
 public:
  explicit HeldHotKey(std::uint16_t key) {
    ClassSpec cls{L"Pindrake.TestHotKeyHolder"};
    Create(cls, L"holder", WS_OVERLAPPED, 0, 0, 0, 10, 10);
    UINT modifiers = 0;
    if (HIBYTE(key) & HOTKEYF_CONTROL) modifiers |= MOD_CONTROL;
    if (HIBYTE(key) & HOTKEYF_ALT) modifiers |= MOD_ALT;
    if (HIBYTE(key) & HOTKEYF_SHIFT) modifiers |= MOD_SHIFT;
    held = hwnd() && RegisterHotKey(hwnd(), 1, modifiers, LOBYTE(key));
  }
  ~HeldHotKey() override {
    if (held) UnregisterHotKey(hwnd(), 1);
  }
  bool held = false;
  int presses = 0;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_HOTKEY) ++presses;
    return WindowBase::OnMessage(msg, wp, lp);
  }
};

bool ModifiersUp() {
  return GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0 && GetKeyState(VK_SHIFT) >= 0;
}

// A key another program holds can't be typed into the box (the system hands it to its
// holder, and the box falls back to none): that chooses nothing, the box shows the key it
// had, and OK leaves the stored key alone. Only a key typed, or Backspace for none,
// changes it.
TEST_F(SettingsDialogTest, AKeyAnotherProgramHoldsChangesNothing) {
  constexpr std::uint16_t kCtrlAltQ = HotKey(HOTKEYF_CONTROL | HOTKEYF_ALT, 'Q');
  HeldHotKey holder(kCtrlAltQ);
  ASSERT_TRUE(holder.held);
  Step held{"Ctrl+Alt+Q, which another program holds", [](HWND d) { Keys(d, {VK_CONTROL, VK_MENU, 'Q'}); },
            [&](HWND d) { return holder.presses > 0 && ModifiersUp() && HotKeyShown(d) == kCtrlAltP; }};
  const struct {
    const char* label;
    std::vector<Step> then;
    std::uint16_t result;
    std::vector<std::uint16_t> tried;
  } rows[] = {
      {"only the held key", {}, kCtrlAltP, {}},
      {"Backspace: none",
       {{"Backspace", [](HWND d) { Keys(d, {VK_BACK}); }, [](HWND d) { return HotKeyShown(d) == 0; }}},
       0, {0}},
      {"a free key after it",
       {{"Ctrl+Shift+K", [](HWND d) { Keys(d, {VK_CONTROL, VK_SHIFT, 'K'}); },
         [](HWND d) { return HotKeyShown(d) == kCtrlShiftK && ModifiersUp(); }}},
       kCtrlShiftK, {kCtrlShiftK}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    recorder = {};
    holder.presses = 0;
    std::vector<Step> steps{IsUp(), FocusOn(kSettingsHotKey), held};
    steps.insert(steps.end(), row.then.begin(), row.then.end());
    steps.push_back(PressEnter());
    auto result = Run(kSakura, std::move(steps), SettingsField::HotKey);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->hotKey, row.result);
    EXPECT_EQ(recorder.tried, row.tried);
  }
}

TEST_F(SettingsDialogTest, ValuesThatCannotBeKeptAreToldAndStillGiven) {
  recorder.keeps = false;
  test::DialogDriver driver({{kProgramTitle, test::PressOk}});
  auto result = Run(kSakura, {IsUp(), FocusOn(kSettingsEditor),
                              {"Alt+S", [](HWND d) { Keys(d, {VK_MENU, 'S'}); },
                               [](HWND d) { return Checked(d, kSkipBinaryBox); }},
                              PressEnter()});
  EXPECT_EQ(result, kSakura) << "they hold until the program ends";
  EXPECT_EQ(chosenConditions, With([](auto& c) { c.options.skipBinary = true; }));
  EXPECT_EQ(recorder.kept, std::vector<AppSettings>{kSakura});
  auto taken = driver.Taken();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].text, L"設定を保存できませんでした。この設定は Pindrake を終わるまで有効です。");
}

// Only "other" takes a template; a preset's box shows, greyed, what that editor is passed,
// and the user's template comes back unchanged, to be stored as it was, whatever the editor.
TEST_F(SettingsDialogTest, TheArgumentBoxTakesInputOnlyForOther) {
  const struct {
    int kind;
    Text shown;
  } kinds[] = {
      {6, u"%path%"},
      {0, u""},
      {1, u"-Y=%line% -X=%column16% %path%"},
      {2, u"/j%line%,%bytecolumn% %path%"},
      {3, u"%path% /l %line% /cl %column16%"},
      {4, u"--goto %path%:%line%:%column16%"},
      {5, u"-n%line% -c%column% %path%"},
      {6, u"%path% -x"},
  };
  std::vector<Step> steps{IsUp()};
  for (const auto& k : kinds) {
    const int kind = k.kind;
    steps.push_back(ChooseEditor(kind));
    steps.push_back(Inspect("the argument box for kind " + std::to_string(kind), [kind, k](HWND d) {
      EXPECT_EQ(IsWindowEnabled(Item(d, kSettingsArguments)) != FALSE, kind == kEditorOther) << kind;
      EXPECT_EQ(IsWindowEnabled(Item(d, kSettingsArgumentsHint)) != FALSE, kind == kEditorOther) << kind;
      EXPECT_EQ(ToUtf8(test::ShownText(Item(d, kSettingsArguments))), ToUtf8(k.shown)) << kind;
    }));
    // The user's template, changed while other is first chosen.
    if (&k == &kinds[0]) {
      steps.push_back(AccessKey('A', kSettingsArguments));
      steps.push_back(Type(kSettingsArguments, u"%path% -x"));
      steps.push_back(AccessKey('E', kSettingsEditor));  // back in the list, as a user picks there
    }
  }
  // Stored as the user left it, though a preset is chosen.
  steps.push_back(ChooseEditor(kEditorSakura));
  steps.push_back(PressEnter());
  auto result = Run({.editorKind = kEditorOther, .editorProgram = u"C:\\e.exe", .editorArguments = u"%path%"},
                    std::move(steps));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->editorKind, kEditorSakura);
  EXPECT_EQ(result->editorArguments, u"%path% -x");
}

// A template that, with the program, is longer than the system's longest command line
// gives a command that can never start: OK says so and keeps the dialog, with the keyboard
// in the argument box. One that just fits is taken.
TEST_F(SettingsDialogTest, ATemplateTooLongForACommandLineIsRefusedAtOk) {
  const Text program = u"C:\\エディタ\\e.exe";
  // "program", a blank and the template: 32,766 units at most.
  const std::size_t fits = search::results::kMaxCommandLine - program.size() - 3;
  const struct {
    const char* label;
    std::size_t length;
    bool taken;
  } rows[] = {{"one unit too long", fits + 1, false}, {"just fits", fits, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    recorder = {};
    const Text arguments = u"%path% " + Text(row.length - 7, u'x');
    test::DialogDriver driver(row.taken ? std::vector<test::DialogDriver::Step>{}
                                        : std::vector<test::DialogDriver::Step>{{kProgramTitle, test::PressOk}});
    std::vector<Step> steps{IsUp(),
                            {"the long template pasted",
                             [&](HWND d) { SetWindowTextW(Item(d, kSettingsArguments), ToWide(arguments).c_str()); },
                             [&](HWND d) { return test::ShownText(Item(d, kSettingsArguments)) == arguments; }}};
    if (row.taken) {
      steps.push_back(PressEnter());
    } else {
      steps.push_back(EnterAndTold("the length told", driver));
      steps.push_back(FocusOn(kSettingsArguments));
      steps.push_back(PressEsc());
    }
    auto result = Run({.editorKind = kEditorOther, .editorProgram = program}, std::move(steps));
    EXPECT_EQ(result.has_value(), row.taken);
    if (result) {
      EXPECT_EQ(result->editorArguments, arguments);
    }
    if (row.taken) continue;
    ASSERT_EQ(driver.Taken().size(), 1u);
    EXPECT_EQ(driver.Taken()[0].text,
              L"引数が長すぎるため、このエディタは起動できません。\r\nプログラムのパスと引数は合わせて 32763 文字までです "
              L"(いまは 32764 文字)。");
    EXPECT_TRUE(recorder.kept.empty());
  }
}

TEST_F(SettingsDialogTest, TheArgumentBoxsAccessKeyLeadsThereOnlyWhileItTakesInput) {
  std::vector<Step> steps{IsUp(), ChooseEditor(kEditorOther)};
  // Its access key leads there while it takes input, and nowhere while it does not.
  steps.push_back(AccessKey('A', kSettingsArguments));
  steps.push_back(ChooseEditor(kEditorNone));
  steps.push_back(AccessKey('P', kSettingsProgram));
  steps.push_back({"Alt+A while the box is off", [](HWND d) { Keys(d, {VK_MENU, 'A', VK_SHIFT}); },
                   [](HWND d) { return GetFocus() == Item(d, kSettingsProgram) && (GetKeyState(VK_SHIFT) & 0x8000) == 0; }});
  steps.push_back(PressEsc());
  EXPECT_EQ(Run({.editorKind = kEditorOther, .editorArguments = u"%path%"}, std::move(steps)),
            std::nullopt);
}

TEST_F(SettingsDialogTest, PickingAKnownEditorFillsAnEmptyProgramBox) {
  const struct {
    const char* label;
    int from;
    Text program;
    int picked;
    bool hook;
    Text found;
    Text shown;
    std::vector<int> looked;
  } rows[] = {
      {"Sakura, empty box", 0, u"", 1, true, u"C:\\sakura\\sakura.exe", u"C:\\sakura\\sakura.exe", {1}},
      {"VS Code, blank box", 0, u"  ", 4, true, u"C:\\VSCode\\Code.exe", u"C:\\VSCode\\Code.exe", {4}},
      {"Hidemaru, box filled", 0, u"C:\\mine.exe", 2, true, u"C:\\hidemaru.exe", u"C:\\mine.exe", {}},
      {"EmEditor not found", 0, u"", 3, true, u"", u"", {3}},
      {"other is looked for nowhere", 0, u"", 6, true, u"C:\\x.exe", u"", {}},
      {"none is looked for nowhere", 6, u"", 0, true, u"C:\\x.exe", u"", {}},
      {"no hook", 0, u"", 5, false, u"", u"", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    recorder = {};
    recorder.found = row.found;
    SettingsDialogHooks hooks = recorder.Hooks();
    if (!row.hook) hooks.findEditor = nullptr;
    Text shown = u"(not read)";
    // An editor left without a program is not taken at OK (the box is answered No).
    const bool taken = row.picked == kEditorNone || !CleanProgramPath(row.shown).empty();
    test::DialogDriver driver(taken ? std::vector<test::DialogDriver::Step>{}
                                    : std::vector<test::DialogDriver::Step>{
                                          {kProgramTitle, [](HWND box) { test::SendCommand(box, IDNO); }}});
    std::vector<Step> steps{IsUp(), ChooseEditor(row.picked),
                            Inspect("the program box", [&](HWND d) { shown = test::ShownText(Item(d, kSettingsProgram)); })};
    if (taken) {
      steps.push_back(PressEnter());
    } else {
      steps.push_back(EnterAndTold("the missing program told", driver));
      steps.push_back(PressEsc());
    }
    auto result = Script::Run(owner.hwnd(), {.settings = {.editorKind = row.from, .editorProgram = row.program}},
                              hooks, SettingsField::First, std::move(steps));
    EXPECT_EQ(shown, row.shown);
    EXPECT_EQ(recorder.looked, row.looked);
    EXPECT_EQ(result.has_value(), taken);
    if (!result) continue;
    EXPECT_EQ(result->settings.editorKind, row.picked);
    EXPECT_EQ(result->settings.editorProgram, CleanProgramPath(row.shown));
  }
}

// An editor whose program is not there would do nothing at all when a hit is opened: OK
// says so, naming it, and offers to browse for it; the dialog stays until it is found
// (or the user leaves), and nothing is tried or kept meanwhile.
TEST_F(SettingsDialogTest, AnEditorWithoutItsProgramIsToldAtOkWithAnOfferToBrowse) {
  test::TestFolder files;
  const std::wstring exe = files.WriteFile(L"EmEditor.exe", "MZ");
  const Text gone = u"C:\\なくなった\\EmEditor.exe";
  const struct {
    const char* label;
    AppSettings current;
    std::wstring told;
    bool browse;  // はい, and the program chosen in the open dialog
  } rows[] = {
      {"EmEditor, its program never found", {.editorKind = kEditorEmEditor},
       L"EmEditor のプログラムが見つかりませんでした。\r\n参照して選びますか?", true},
      {"a program that is gone", {.editorKind = kEditorEmEditor, .editorProgram = gone},
       L"プログラム「C:\\なくなった\\EmEditor.exe」が見つかりません。\r\n参照して選びますか?", false},
      {"other, with no program", {.editorKind = kEditorOther, .editorArguments = u"%path%"},
       L"エディタのプログラムが指定されていません。\r\n参照して選びますか?", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    recorder = {};
    recorder.missing = {gone};
    std::vector<test::DialogDriver::Step> boxes{
        {kProgramTitle, [&](HWND box) { test::SendCommand(box, row.browse ? IDYES : IDNO); }}};
    if (row.browse) boxes.push_back({L"開く", [&](HWND d) { test::TypeFileNameAndOk(d, exe); }});
    test::DialogDriver driver(boxes);
    AppSettings current = row.current;
    current.hotKey = kCtrlAltP;
    std::vector<Step> steps{
        IsUp(),
        AccessKey('H', kSettingsHotKey),
        CtrlShiftK(),
        EnterAndTold("the missing program told", driver, boxes.size()),
        FocusOn(kSettingsProgram),
        Inspect("nothing tried or kept yet", [&](HWND) {
          EXPECT_TRUE(recorder.tried.empty());
          EXPECT_TRUE(recorder.kept.empty());
        }),
        row.browse ? PressEnter() : PressEsc(),
    };
    auto result = Run(current, std::move(steps));
    auto taken = driver.Taken();
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken[0].text, row.told);
    EXPECT_EQ(taken[0].buttons, 2);
    EXPECT_EQ(result.has_value(), row.browse);
    if (!result) continue;
    EXPECT_EQ(result->editorProgram, ToText(exe));
    EXPECT_EQ(recorder.tried, (std::vector<std::uint16_t>{kCtrlShiftK}));
    EXPECT_EQ(recorder.kept.size(), 1u);
  }
}

TEST_F(SettingsDialogTest, BrowseFillsTheProgramBoxFromTheOpenDialog) {
  test::TestFolder files;
  const std::wstring exe = files.WriteFile(L"エディタ.exe", "MZ");
  test::DialogDriver driver({{L"開く", [&](HWND d) { test::TypeFileNameAndOk(d, exe); }}});
  auto result = Run({}, {
      IsUp(),
      {"Alt+B and the open dialog answered", [](HWND d) { Keys(d, {VK_MENU, 'B'}); },
       [&](HWND d) { return test::ShownText(Item(d, kSettingsProgram)) == ToText(exe); }},
      FocusOn(kSettingsProgram),
      PressEnter(),
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->editorProgram, ToText(exe));
  auto taken = driver.Taken();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].fileType, L"プログラム (*.exe)");
}

TEST_F(SettingsDialogTest, OpensWithTheKeyboardInTheFieldAskedFor) {
  const struct {
    const char* label;
    SettingsField focus;
    int control;
    Step key;  // a key that only that field answers so
  } rows[] = {
      {"first", SettingsField::First, kSettingsEditor,
       {"Down in the editor list", [](HWND d) { Keys(d, {VK_DOWN}); },
        [](HWND d) { return SendMessageW(Item(d, kSettingsEditor), CB_GETCURSEL, 0, 0) == 1; }}},
      {"editor", SettingsField::Editor, kSettingsEditor,
       {"Down in the editor list", [](HWND d) { Keys(d, {VK_DOWN}); },
        [](HWND d) { return SendMessageW(Item(d, kSettingsEditor), CB_GETCURSEL, 0, 0) == 1; }}},
      {"hot key", SettingsField::HotKey, kSettingsHotKey,
       {"Ctrl+Shift+K", [](HWND d) { Keys(d, {VK_CONTROL, VK_SHIFT, 'K'}); },
        [](HWND d) { return HotKeyShown(d) == kCtrlShiftK; }}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    auto result = Run({}, {IsUp(), FocusOn(row.control), row.key, PressEsc()}, row.focus);
    EXPECT_EQ(result, std::nullopt);
  }
}

TEST_F(SettingsDialogTest, TabGoesThroughTheFieldsInOrder) {
  const struct {
    const char* label;
    int kind;
    std::vector<int> order;  // from the editor list on, back to it
  } rows[] = {
      {"other", kEditorOther,
       {kSettingsProgram, kSettingsBrowse, kSettingsArguments, kSettingsHotKey, kSettingsNoHitNotice,
        kSkipBinaryBox, kFoldBox, kCaseBox, kWordBox, kRegexBox, IDOK, IDCANCEL, kSettingsEditor}},
      {"none: the argument box is passed", kEditorNone,
       {kSettingsProgram, kSettingsBrowse, kSettingsHotKey, kSettingsNoHitNotice, kSkipBinaryBox, kFoldBox,
        kCaseBox, kWordBox, kRegexBox, IDOK, IDCANCEL, kSettingsEditor}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    std::vector<Step> steps{IsUp(), FocusOn(kSettingsEditor)};
    for (int id : row.order)
      steps.push_back({"Tab to control " + std::to_string(id), [](HWND d) { Keys(d, {VK_TAB}); },
                       [id](HWND d) { return GetFocus() == Item(d, id); }});
    steps.push_back(PressEsc());
    EXPECT_EQ(Run({.editorKind = row.kind}, std::move(steps)), std::nullopt);
  }
}

TEST_F(SettingsDialogTest, OnAMonitorOfAnotherScaleItIsLaidOutAgain) {
  auto result = Run({}, {IsUp(), Inspect("the layout at another scale", [](HWND d) {
    struct Before {
      HWND control;
      RECT place;
    };
    std::vector<Before> before;
    for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      before.push_back({c, test::PlaceInParent(c)});
    ASSERT_GE(before.size(), 14u);
    // The window starts at the system's DPI.
    HDC screen = GetDC(nullptr);
    const int from = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    const int dpi = from == 192 ? 144 : 192;
    test::SendDpiChanged(d, from, dpi);
    for (const Before& b : before) {
      SCOPED_TRACE(ToUtf8(test::ShownText(b.control)));
      RECT now = test::PlaceInParent(b.control);
      EXPECT_NEAR(now.left, MulDiv(b.place.left, dpi, from), 2);
      EXPECT_NEAR(now.top, MulDiv(b.place.top, dpi, from), 2);
      EXPECT_NEAR(now.right - now.left, MulDiv(b.place.right - b.place.left, dpi, from), 2);
      wchar_t cls[32] = {};
      GetClassNameW(b.control, cls, 32);
      if (_wcsicmp(cls, L"ComboBox") != 0) {  // a list's height follows its font
        EXPECT_NEAR(now.bottom - now.top, MulDiv(b.place.bottom - b.place.top, dpi, from), 2);
      }
      EXPECT_EQ(test::FontHeight(b.control), test::UiFontHeight(dpi));
    }
  }), PressEsc()});
  EXPECT_EQ(result, std::nullopt);
}

using test::CentreX;
using test::CentreY;
using test::Inside;
using test::RectText;

RECT WorkAreaOf(HWND window) {
  MONITORINFO info{sizeof info};
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

// Wherever its owner stands, even partly off the screen, the dialog opens over it inside
// the work area (centred over it on each axis where that fits), and the box that refuses
// a hot key opens over the dialog, not in the middle of the screen.
TEST_F(SettingsDialogTest, OpensInsideTheWorkAreaOverItsOwnerAndItsBoxOverIt) {
  const RECT area = WorkAreaOf(owner.hwnd());
  const LONG width = 400, height = 300;
  const struct {
    const char* label;
    LONG x, y;  // the owner's place, from the work area's top left
  } rows[] = {
      {"owner in the middle", (area.right - area.left - width) / 2, (area.bottom - area.top - height) / 2},
      {"owner at the top, partly above the screen", 200, -250},
      {"owner at the bottom", 200, area.bottom - area.top - 60},
      {"owner at the left, partly beyond it", -330, 150},
      {"owner at the right", area.right - area.left - 40, 150},
      {"owner in the top left corner", -120, -200},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    recorder = {};
    recorder.accept = false;
    SetWindowPos(owner.hwnd(), nullptr, area.left + row.x, area.top + row.y, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    RECT ownerRect{}, dialogRect{}, boxRect{}, boxOwnerRect{};
    GetWindowRect(owner.hwnd(), &ownerRect);
    bool boxOver = false;
    test::DialogDriver driver({{kProgramTitle, [&](HWND box) {
      // The box is moved when it is first activated, which may come just after it shows.
      const DWORD start = GetTickCount();
      do {
        GetWindowRect(box, &boxRect);
        GetWindowRect(GetWindow(box, GW_OWNER), &boxOwnerRect);
        boxOver = std::abs(CentreX(boxRect) - CentreX(boxOwnerRect)) <= 1 &&
                  std::abs(CentreY(boxRect) - CentreY(boxOwnerRect)) <= 1;
      } while (!boxOver && GetTickCount() - start < 2000 && (Sleep(20), true));
      test::PressOk(box);
    }}});
    auto result = Run(kSakura, {
        IsUp(),
        Inspect("where it opened", [&](HWND d) { GetWindowRect(d, &dialogRect); }),
        FocusOn(kSettingsHotKey),
        CtrlShiftK(),
        EnterAndTold("refused and told", driver),
        PressEsc(),
    }, SettingsField::HotKey);
    EXPECT_EQ(result, std::nullopt);
    EXPECT_TRUE(Inside(dialogRect, area)) << "the dialog at " << RectText(dialogRect) << ", the work area "
                                          << RectText(area) << ", the owner at " << RectText(ownerRect);
    const RECT centred{CentreX(ownerRect) - (dialogRect.right - dialogRect.left) / 2,
                       CentreY(ownerRect) - (dialogRect.bottom - dialogRect.top) / 2, 0, 0};
    if (centred.left >= area.left && centred.left + (dialogRect.right - dialogRect.left) <= area.right) {
      EXPECT_NEAR(dialogRect.left, centred.left, 1) << "centred over the owner across";
    }
    if (centred.top >= area.top && centred.top + (dialogRect.bottom - dialogRect.top) <= area.bottom) {
      EXPECT_NEAR(dialogRect.top, centred.top, 1) << "centred over the owner down";
    }
    ASSERT_EQ(driver.Taken().size(), 1u);
    EXPECT_TRUE(boxOver) << "the box at " << RectText(boxRect) << ", the dialog at " << RectText(boxOwnerRect);
    EXPECT_TRUE(EqualRect(&boxOwnerRect, &dialogRect)) << "the box belongs to the dialog";
    EXPECT_TRUE(Inside(boxRect, area)) << "the box at " << RectText(boxRect);
  }
}

TEST_F(SettingsDialogTest, ASecondCallWhileOpenBringsTheFirstForward) {
  std::optional<SettingsDialogValues> second = SettingsDialogValues{};
  auto result = Run(kSakura, {IsUp(), Inspect("a second call", [&](HWND) {
                                second = ShowSettingsDialog(owner.hwnd(), {}, {});
                              }),
                              Inspect("one dialog", [](HWND d) {
                                EXPECT_EQ(test::WindowsOf(GetCurrentProcessId(), kSettingsDialogClass),
                                          (std::vector<HWND>{d}));
                              }),
                              PressEnter()});
  EXPECT_EQ(second, std::nullopt);
  EXPECT_EQ(result, kSakura) << "the first one goes on";
}

}  // namespace
}  // namespace pd
