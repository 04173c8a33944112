#include "search/chooser/choose_dir_wnd.h"
#include "search/conditions/conditions_store_win.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/layout.h"
#include "common/wide_win.h"
#include "search/chooser/chooser_rules.h"
#include "support/dpi_change_win.h"
#include "support/test_folder.h"
#include "support/test_store_win.h"
#include "support/test_window_win.h"
#include "support/verified_input_win.h"

namespace pd::search::chooser {
namespace {

using Steps = std::vector<std::function<void()>>;
using test::TestFolder;
using test::TestStore;

// Runs the steps one at a time from the message loop while the dialog is shown modally,
// as a user would act on it. Gives how many steps ran.
class ModalScript {
 public:
  static std::size_t Run(frmChooseDir& dialog, HWND owner, Steps steps) {
    ModalScript script{dialog, std::move(steps)};
    current_ = &script;
    UINT_PTR timer = SetTimer(nullptr, 0, 1, &ModalScript::Tick);
    dialog.Show(owner);
    KillTimer(nullptr, timer);
    current_ = nullptr;
    return script.next_;
  }

 private:
  ModalScript(frmChooseDir& dialog, Steps steps) : dialog_(dialog), steps_(std::move(steps)) {}
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalScript* s = current_;
    if (!s || s->busy_) return;
    s->busy_ = true;
    if (s->next_ < s->steps_.size()) {
      s->steps_[s->next_++]();
    } else if (s->dialog_.hwnd() && IsWindowVisible(s->dialog_.hwnd())) {
      ADD_FAILURE() << "the dialog is still open after its script";
      ShowWindow(s->dialog_.hwnd(), SW_HIDE);
    }
    s->busy_ = false;
  }
  static inline ModalScript* current_ = nullptr;
  frmChooseDir& dialog_;
  Steps steps_;
  std::size_t next_ = 0;
  bool busy_ = false;
};

Text NoFinalSeparator(TextView path) {
  Text p(path);
  while (p.size() > 3 && p.back() == u'\\') p.pop_back();
  return p;
}
Text NoFinalSeparator(const std::wstring& path) { return NoFinalSeparator(AsText(path)); }

Text ThisProgramsFolder() {
  wchar_t file[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, file, MAX_PATH + 1);
  std::wstring path = file;
  path.resize(path.rfind(L'\\'));
  return ToText(path);
}

bool Checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::vector<Text> ListItems(HWND list) {
  std::vector<Text> items;
  for (int i = 0; i < test::ListCount(list); ++i) items.push_back(test::ListItem(list, i));
  return items;
}

// A click on a push button: its notice to the dialog, handled at once (never a BM_CLICK,
// which is lost while the dialog is not the active window).
void Click(HWND button) { test::PressButtonNow(button); }
// A click on the check box: it turns over and tells the dialog, as the mouse's click does.
void ClickBox(HWND box) {
  SendMessageW(box, BM_SETCHECK, Checked(box) ? BST_UNCHECKED : BST_CHECKED, 0);
  test::PressButtonNow(box);
}
void CloseBox(const frmChooseDir& d) { SendMessageW(d.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); }

struct ChooserFixture : ::testing::Test {
  TestStore store;
  TestFolder files;
  test::HiddenWindow owner;  // stands for Form1
  Text History(int key) const { return store.Fresh().Get(kHistorySection, chooser::HistoryKey(key)); }
};

using ChooseDirDialog = ChooserFixture;

TEST_F(ChooseDirDialog, FirstDialogShowsTheProgramFolderAndLooksAsDesigned) {
  frmChooseDir dialog(store.Fresh());
  dialog.ChooseDir(u"探す をディレクトリ内から検出");
  ASSERT_TRUE(dialog.hwnd());
  EXPECT_EQ(test::ShownText(dialog.hwnd()), u"探す をディレクトリ内から検出");
  EXPECT_EQ(test::ShownText(dialog.Text1()), ThisProgramsFolder());
  EXPECT_EQ(dialog.GetDir(), ThisProgramsFolder());
  EXPECT_EQ(dialog.Dir1()->Path(), ThisProgramsFolder());
  EXPECT_EQ(dialog.Drive1()->Drive().substr(0, 1),
            Text(1, static_cast<char16_t>(towlower(ThisProgramsFolder()[0]))));
  EXPECT_EQ(test::ListCount(dialog.List1()), 0);
  EXPECT_FALSE(Checked(dialog.Check1()));

  LONG_PTR style = GetWindowLongPtrW(dialog.hwnd(), GWL_STYLE);
  LONG_PTR exStyle = GetWindowLongPtrW(dialog.hwnd(), GWL_EXSTYLE);
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "small title bar, no taskbar button";
  EXPECT_TRUE(style & WS_SYSMENU) << "close box";
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));

  const int dpi = dialog.Dpi();
  auto px = [&](int twips) { return TwipsToPixels(twips, dpi); };
  RECT client;
  GetClientRect(dialog.hwnd(), &client);
  EXPECT_EQ(client.right, px(6360));  // wide enough for the conditions' row below the rest
  EXPECT_EQ(client.bottom, px(3660));

  struct Row {
    const char* label;
    HWND control;
    int left, top, width, height;
    const char16_t* caption;  // null: not checked
  };
  const Row rows[] = {
      {"Text1", dialog.Text1(), 120, 120, 4695, 270, nullptr},
      {"Dir1", dialog.Dir1()->hwnd(), 120, 480, 2295, 2190, nullptr},
      {"Drive1", dialog.Drive1()->hwnd(), 120, 2760, 2295, 300, nullptr},
      {"Check1", dialog.Check1(), 2640, 600, 2055, 255, u"大文字／小文字区別"},
      {"List1", dialog.List1(), 2520, 960, 2415, 1710, nullptr},
      {"Command1", dialog.Command1(), 2520, 2760, 1215, 375, u"OK"},
      {"Command2", dialog.Command2(), 3760, 2760, 1215, 375, u"Cancel"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ASSERT_TRUE(row.control);
    RECT r;
    GetWindowRect(row.control, &r);
    MapWindowPoints(nullptr, dialog.hwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, px(row.left));
    EXPECT_EQ(r.top, px(row.top));
    EXPECT_EQ(r.right - r.left, px(row.width));
    EXPECT_EQ(r.bottom - r.top, px(row.height));
    if (row.caption) {
      EXPECT_EQ(test::ShownText(row.control), row.caption);
    }
  }
  for (HWND button : {dialog.Command1(), dialog.Command2()})
    EXPECT_FALSE(SendMessageW(button, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  LONG_PTR listStyle = GetWindowLongPtrW(dialog.List1(), GWL_STYLE);
  EXPECT_FALSE(listStyle & LBS_SORT);
  EXPECT_TRUE(listStyle & LBS_NOINTEGRALHEIGHT);
}

TEST_F(ChooseDirDialog, OnAMonitorOfAnotherScaleItIsLaidOutAgain) {
  frmChooseDir dialog(store.Fresh());
  dialog.ChooseDir(u"title");
  ASSERT_TRUE(dialog.hwnd());
  const int before = dialog.Dpi();
  const int dpi = before == 192 ? 144 : 192;
  test::SendDpiChanged(dialog.hwnd(), before, dpi);
  ASSERT_EQ(dialog.Dpi(), dpi);

  struct Row {
    const char* label;
    HWND control;
    TwipsRect place;
  };
  const Row rows[] = {
      {"Text1", dialog.Text1(), {120, 120, 4695, 270}},
      {"Dir1", dialog.Dir1()->hwnd(), {120, 480, 2295, 2190}},
      {"Drive1", dialog.Drive1()->hwnd(), {120, 2760, 2295, 300}},
      {"Check1", dialog.Check1(), {2640, 600, 2055, 255}},
      {"List1", dialog.List1(), {2520, 960, 2415, 1710}},
      {"Command2", dialog.Command2(), {3760, 2760, 1215, 375}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_TRUE(test::SamePlace(test::PlaceInParent(row.control), row.place, dpi));
    EXPECT_EQ(test::FontHeight(row.control), test::UiFontHeight(dpi));
  }
  // The lists inside the folder and drive lists follow them.
  RECT dir{}, box{};
  GetClientRect(dialog.Dir1()->hwnd(), &dir);
  GetWindowRect(dialog.Dir1()->ListBox(), &box);
  EXPECT_EQ(box.right - box.left, dir.right);
  EXPECT_EQ(box.bottom - box.top, dir.bottom);
  RECT drive{}, combo{};
  GetClientRect(dialog.Drive1()->hwnd(), &drive);
  GetWindowRect(dialog.Drive1()->ComboBox(), &combo);
  EXPECT_EQ(combo.right - combo.left, drive.right);
}

TEST_F(ChooseDirDialog, UserTypesAFolderWithoutSeparatorAndConfirms) {
  std::wstring data = files.MakeFolder(L"data");  // ends in "\"
  Text typed = NoFinalSeparator(data);
  frmChooseDir dialog(store.Fresh());
  dialog.ChooseDir(u"title");
  bool ownerDisabled = false, ownedByOwner = false, enterIgnored = false;
  std::size_t ran = ModalScript::Run(dialog, owner.hwnd(), {
      [&] {
        ownerDisabled = !IsWindowEnabled(owner.hwnd());
        ownedByOwner = GetWindow(dialog.hwnd(), GW_OWNER) == owner.hwnd();
        test::TypeInto(dialog.Text1(), typed);
        // Enter and Escape through the dialog's keyboard handling: neither closes it. Both
        // are queued for the dialog's own loop, which serves them before the next step's
        // timer comes.
        PostMessageW(dialog.Text1(), WM_KEYDOWN, VK_RETURN, 0);
        PostMessageW(dialog.Text1(), WM_KEYDOWN, VK_ESCAPE, 0);
      },
      [&] {
        enterIgnored = IsWindowVisible(dialog.hwnd());
        EXPECT_EQ(dialog.GetDir(), typed) << "ChosenDir follows the typing";
        EXPECT_NE(dialog.Dir1()->Path(), typed) << "typing does not move the folder list";
        Click(dialog.Command1());
      },
  });
  EXPECT_EQ(ran, 2u);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(ownedByOwner);
  EXPECT_TRUE(enterIgnored);
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  EXPECT_FALSE(IsWindowVisible(dialog.hwnd())) << "OK hides";
  EXPECT_TRUE(IsWindow(dialog.hwnd())) << "OK does not destroy";

  const Text confirmed = typed + u"\\";
  EXPECT_EQ(dialog.GetDir(), confirmed);
  EXPECT_EQ(test::ShownText(dialog.Text1()), confirmed);
  EXPECT_EQ(store.Fresh().Get(kRecSection, kDirKey), confirmed);
  EXPECT_EQ(ListItems(dialog.List1()), (std::vector<Text>{confirmed}));
  EXPECT_EQ(History(0), confirmed) << "the history is stored by OK already";
}

TEST_F(ChooseDirDialog, OkHandsBackFoldersThatDoNotExist) {
  struct Row {
    const char* label;
    Text typed, confirmed;
  };
  const Text missing = ToText(files.path()) + u"no such\\フォルダ";
  const Row rows[] = {
      {"missing folder", missing, missing + u"\\"},
      {"empty text box", u"", u"\\"},
  };
  frmChooseDir dialog(store.Fresh());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    dialog.ChooseDir(u"title");
    ModalScript::Run(dialog, owner.hwnd(), {
        [&] { test::TypeInto(dialog.Text1(), row.typed); },
        [&] { Click(dialog.Command1()); },
    });
    EXPECT_EQ(dialog.GetDir(), row.confirmed);
    EXPECT_EQ(store.Fresh().Get(kRecSection, kDirKey), row.confirmed);
    EXPECT_EQ(History(0), row.confirmed);
  }
}

TEST_F(ChooseDirDialog, CancelGivesNothingButKeepsTheCaseChoice) {
  frmChooseDir dialog(store.Fresh(), NoFinalSeparator(files.path()));
  dialog.ChooseDir(u"title");
  Text storedAfterClick;
  ModalScript::Run(dialog, owner.hwnd(), {
      [&] { ClickBox(dialog.Check1()); },
      [&] {
        storedAfterClick = store.Fresh().Get(kRecSection, kCaseKey);
        Click(dialog.Command2());
      },
  });
  EXPECT_EQ(storedAfterClick, u"1") << "stored at the click itself";
  EXPECT_EQ(dialog.GetDir(), u"");
  EXPECT_FALSE(IsWindowVisible(dialog.hwnd()));
  EXPECT_EQ(store.Fresh().GetInt(kRecSection, kCaseKey, 0), 1);
  EXPECT_EQ(store.Fresh().Get(kRecSection, kDirKey, u"none"), u"none");
  EXPECT_TRUE(store.ValueNames(kHistorySection).empty());

  // The hidden dialog keeps the box; a new window shows the stored choice too.
  dialog.ChooseDir(u"again");
  EXPECT_TRUE(Checked(dialog.Check1()));
  EXPECT_EQ(dialog.GetDir(), u"") << "the text box did not change, so ChosenDir stays empty";
  frmChooseDir second(store.Fresh());
  second.ChooseDir(u"title");
  EXPECT_TRUE(Checked(second.Check1()));
  ClickBox(second.Check1());
  EXPECT_EQ(store.Fresh().Get(kRecSection, kCaseKey), u"0");
}

// The conditions' row: after today's controls in the Tab order, its values stored at OK
// only, the mask into a history of ten, newest first, each mask once.
TEST_F(ChooseDirDialog, ConditionsRowTabOrderAndStoredAtOk) {
  namespace cond = search::conditions;
  const cond::ConditionRow* word = cond::FindRow(u"REC", u"Word");
  const cond::ConditionRow* regex = cond::FindRow(u"REC", u"Regex");
  ASSERT_TRUE(word && regex);
  for (int i = 0; i < 10; ++i) store.Fresh().Set(cond::kMaskHistorySection, chooser::HistoryKey(i), u"*.m" + chooser::HistoryKey(i));
  frmChooseDir dialog(store.Fresh(), NoFinalSeparator(files.path()));
  dialog.ChooseDir(u"title");
  HWND wordBox = dialog.ConditionBox(*word), regexBox = dialog.ConditionBox(*regex);
  ASSERT_TRUE(dialog.Mask() && wordBox && regexBox);
  EXPECT_EQ(test::ShownText(wordBox), u"単語単位(&W)");
  EXPECT_EQ(test::ShownText(regexBox), u"正規表現(&R)");
  EXPECT_EQ(test::ShownText(GetWindow(dialog.Mask(), GW_HWNDPREV)), u"ファイル(&M):");
  EXPECT_EQ(SendMessageW(dialog.Mask(), CB_GETCOUNT, 0, 0), 10);
  // Tab order: Command2, then the mask's box (its label takes no Tab), the boxes, round to Text1.
  HWND order[] = {dialog.Command2(), dialog.Mask(), wordBox, regexBox, dialog.Text1()};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    EXPECT_EQ(GetNextDlgTabItem(dialog.hwnd(), order[i], FALSE), order[i + 1]) << i;

  ModalScript::Run(dialog, owner.hwnd(), {
      [&] { test::TypeInto(dialog.Text1(), ToText(files.path())); },
      [&] {
        SetWindowTextW(dialog.Mask(), L"*.m5");
        ClickBox(wordBox);
        EXPECT_EQ(store.Fresh().Get(u"REC", u"Word", u"none"), u"none") << "stored at OK, not at the click";
      },
      [&] { Click(dialog.Command1()); },
  });
  const cond::SearchConditions stored = cond::ReadConditions(store.Fresh());
  EXPECT_TRUE(stored.options.wholeWord);
  EXPECT_FALSE(stored.options.regex);
  EXPECT_EQ(stored.mask, u"*.m5");
  EXPECT_EQ(cond::ReadMaskHistory(store.Fresh()),
            (std::vector<Text>{u"*.m5", u"*.m0", u"*.m1", u"*.m2", u"*.m3", u"*.m4", u"*.m6", u"*.m7", u"*.m8", u"*.m9"}));

  // A new mask pushes the oldest out; the boxes show the stored choices when shown again.
  dialog.ChooseDir(u"again");
  EXPECT_TRUE(Checked(wordBox));
  EXPECT_EQ(test::ShownText(dialog.Mask()), u"*.m5");
  ModalScript::Run(dialog, owner.hwnd(), {
      [&] {
        SetWindowTextW(dialog.Mask(), L"*.txt;#skip");
        ClickBox(regexBox);
      },
      [&] { Click(dialog.Command1()); },
  });
  EXPECT_TRUE(cond::ReadConditions(store.Fresh()).options.regex);
  const std::vector<Text> history = cond::ReadMaskHistory(store.Fresh());
  ASSERT_EQ(history.size(), 10u);
  EXPECT_EQ(history.front(), u"*.txt;#skip");
  EXPECT_EQ(history.back(), u"*.m8");
  // Cancel stores none of them.
  dialog.ChooseDir(u"cancel");
  ModalScript::Run(dialog, owner.hwnd(), {
      [&] {
        ClickBox(wordBox);
        SetWindowTextW(dialog.Mask(), L"*.no");
      },
      [&] { Click(dialog.Command2()); },
  });
  EXPECT_TRUE(cond::ReadConditions(store.Fresh()).options.wholeWord);
  EXPECT_EQ(cond::ReadConditions(store.Fresh()).mask, u"*.txt;#skip");
}

TEST_F(ChooseDirDialog, SameFolderConfirmedTwiceStandsTwice) {
  Text folder = ToText(files.MakeFolder(L"twice"));
  frmChooseDir dialog(store.Fresh());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    dialog.ChooseDir(u"title");
    ModalScript::Run(dialog, owner.hwnd(), {
        [&] { test::TypeInto(dialog.Text1(), folder); },
        [&] { Click(dialog.Command1()); },
    });
    EXPECT_EQ(dialog.GetDir(), folder);
  }
  EXPECT_EQ(ListItems(dialog.List1()), (std::vector<Text>{folder, folder}));
  EXPECT_EQ(History(0), folder);
  EXPECT_EQ(History(1), folder);
}

TEST_F(ChooseDirDialog, HistoryKeepsTheNewestTenInTheStore) {
  std::vector<Text> old;
  for (int i = 0; i < 10; ++i) {
    old.push_back(ToText(files.path()) + u"old" + chooser::HistoryKey(i) + u"\\");
    store.Fresh().Set(kHistorySection, chooser::HistoryKey(i), old.back());
  }
  frmChooseDir dialog(store.Fresh());
  const Text newer[] = {ToText(files.MakeFolder(L"new1")), ToText(files.MakeFolder(L"new2"))};
  for (const Text& folder : newer) {
    dialog.ChooseDir(u"title");
    ModalScript::Run(dialog, owner.hwnd(), {
        [&] { test::TypeInto(dialog.Text1(), folder); },
        [&] { Click(dialog.Command1()); },
    });
  }
  EXPECT_EQ(test::ListCount(dialog.List1()), 12);
  std::vector<Text> expected{newer[1], newer[0]};
  expected.insert(expected.end(), old.begin(), old.begin() + 8);
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(History(i), expected[static_cast<std::size_t>(i)]) << "key " << i;
    EXPECT_EQ(store.ValueNames(kHistorySection).size(), 10u);
  };
  check("after OK");
  CloseBox(dialog);
  EXPECT_FALSE(dialog.hwnd());
  check("after the close box");
}

TEST_F(ChooseDirDialog, HistoryOutlivesTheWindowAndTheProgram) {
  const Text a = ToText(files.MakeFolder(L"a")), b = ToText(files.MakeFolder(L"b"));
  {
    frmChooseDir dialog(store.Fresh());
    for (const Text& folder : {a, b}) {
      dialog.ChooseDir(u"title");
      ModalScript::Run(dialog, owner.hwnd(), {
          [&] { test::TypeInto(dialog.Text1(), folder); },
          [&] { Click(dialog.Command1()); },
      });
    }
    dialog.ChooseDir(u"title");
    ModalScript::Run(dialog, owner.hwnd(), {[&] { CloseBox(dialog); }});
    EXPECT_FALSE(dialog.hwnd());
    EXPECT_EQ(dialog.GetDir(), NoFinalSeparator(b))
        << "the close box hands back the text box, without OK's final separator";

    dialog.ChooseDir(u"new window");
    ASSERT_TRUE(dialog.hwnd());
    EXPECT_EQ(ListItems(dialog.List1()), (std::vector<Text>{b, a})) << "read back from the store";
    EXPECT_EQ(dialog.Dir1()->Path(), NoFinalSeparator(b));
    EXPECT_EQ(test::ShownText(dialog.Text1()), b);
  }

  // A second program on the same store sees what the first one left.
  wchar_t exe[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH + 1);
  std::wstring command = L"\"" + std::wstring(exe) +
                         L"\" --gtest_also_run_disabled_tests --gtest_filter="
                         L"ChooseDirSecondProgram.DISABLED_SeesTheFirstProgramsChoices";
  SetEnvironmentVariableW(L"PD_CHOOSER_STORE", ToWide(store.Application()).c_str());
  SetEnvironmentVariableW(L"PD_CHOOSER_EXPECT", ToWide(b + u"|" + a).c_str());
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  BOOL started = CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                &si, &pi);
  SetEnvironmentVariableW(L"PD_CHOOSER_STORE", nullptr);
  SetEnvironmentVariableW(L"PD_CHOOSER_EXPECT", nullptr);
  ASSERT_TRUE(started);
  UniqueHandle process(pi.hProcess), thread(pi.hThread);
  ASSERT_EQ(WaitForSingleObject(process.get(), INFINITE), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(process.get(), &code);
  EXPECT_EQ(code, 0u) << "the second program's check failed";
}

// Run only by the test above, as a program of its own.
TEST(ChooseDirSecondProgram, DISABLED_SeesTheFirstProgramsChoices) {
  wchar_t application[512] = {}, expect[2048] = {};
  ASSERT_TRUE(GetEnvironmentVariableW(L"PD_CHOOSER_STORE", application, 512));
  ASSERT_TRUE(GetEnvironmentVariableW(L"PD_CHOOSER_EXPECT", expect, 2048));
  Text expected = ToText(expect);
  std::size_t bar = expected.find(u'|');
  Text newest = expected.substr(0, bar), older = expected.substr(bar + 1);
  SettingsStore store{ToText(application)};  // not a TestStore: the first program cleans up
  frmChooseDir dialog(store);
  dialog.ChooseDir(u"title");
  ASSERT_TRUE(dialog.hwnd());
  EXPECT_EQ(ListItems(dialog.List1()), (std::vector<Text>{newest, older}));
  EXPECT_EQ(test::ShownText(dialog.Text1()), newest)
      << "the new folder list moved there already, so the stored text stays";
  EXPECT_EQ(store.Get(kRecSection, kDirKey), newest);
}

TEST_F(ChooseDirDialog, CloseBoxAfterMovingTheFolderList) {
  files.MakeFolder(L"work");
  const Text top = NoFinalSeparator(files.path());
  frmChooseDir dialog(store.Fresh(), top);  // nothing stored: it opens at "the program folder"
  dialog.ChooseDir(u"title");
  ASSERT_EQ(dialog.Dir1()->Path(), top);
  Text shownBeforeClose;
  ModalScript::Run(dialog, owner.hwnd(), {
      [&] {
        HWND list = dialog.Dir1()->ListBox();
        int work = test::ListCount(list) - 1;  // the one subfolder, listed last
        test::ClickListItem(list, work, true);
      },
      [&] {
        shownBeforeClose = test::ShownText(dialog.Text1());
        CloseBox(dialog);
      },
  });
  EXPECT_EQ(shownBeforeClose, top + u"\\work");
  EXPECT_FALSE(dialog.hwnd()) << "the close box destroys the window";
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  EXPECT_EQ(dialog.GetDir(), top + u"\\work");
  EXPECT_EQ(store.Fresh().Get(kRecSection, kDirKey, u"none"), u"none");
  EXPECT_TRUE(store.ValueNames(kHistorySection).empty()) << "an empty history writes no key";
}

TEST_F(ChooseDirDialog, HistoryEntryWhoseFolderIsGone) {
  const Text real = ToText(files.MakeFolder(L"real"));
  const Text gone = ToText(files.MakeFolder(L"gone"));
  RemoveDirectoryW(ToWide(gone).c_str());
  store.Fresh().Set(kRecSection, kDirKey, real);
  store.Fresh().Set(kHistorySection, u"0", gone);
  store.Fresh().Set(kHistorySection, u"1", real);
  frmChooseDir dialog(store.Fresh());
  dialog.ChooseDir(u"title");
  ASSERT_EQ(dialog.Dir1()->Path(), NoFinalSeparator(real));
  Text shown;
  Text listAt;
  ModalScript::Run(dialog, owner.hwnd(), {
      [&] { test::ClickListItem(dialog.List1(), 0); },
      [&] {
        shown = test::ShownText(dialog.Text1());
        listAt = dialog.Dir1()->Path();
        Click(dialog.Command1());
      },
  });
  EXPECT_EQ(shown, gone);
  EXPECT_EQ(listAt, NoFinalSeparator(real)) << "the folder list stays";
  EXPECT_EQ(dialog.GetDir(), gone);
}

TEST_F(ChooseDirDialog, PickingAFolderOnAnotherDriveLandsOnIt) {
  // The program's folder is on another drive than the test files under Wine (Z: and C:).
  const Text elsewhere = ThisProgramsFolder();
  if (towlower(elsewhere[0]) == towlower(files.path()[0]))
    GTEST_SKIP() << "the program and the temporary folder share a drive";
  const Text parent = elsewhere.substr(0, elsewhere.rfind(u'\\'));
  wchar_t saved[MAX_PATH + 1] = {};
  GetCurrentDirectoryW(MAX_PATH + 1, saved);
  // The other drive's current folder is not the entry, so landing there would show.
  SetCurrentDirectoryW(AsWide(elsewhere).data());
  store.Fresh().Set(kRecSection, kDirKey, ToText(files.path()));
  store.Fresh().Set(kHistorySection, u"0", parent + u"\\");
  frmChooseDir dialog(store.Fresh());
  dialog.ChooseDir(u"title");
  ModalScript::Run(dialog, owner.hwnd(), {
      [&] { test::ClickListItem(dialog.List1(), 0); },
      [&] { Click(dialog.Command2()); },
  });
  SetCurrentDirectoryW(saved);
  EXPECT_EQ(dialog.Dir1()->Path(), parent);
  EXPECT_EQ(dialog.Drive1()->Drive().substr(0, 1), Text(1, static_cast<char16_t>(towlower(parent[0]))));
  EXPECT_EQ(test::ShownText(dialog.Text1()), parent);
}

TEST_F(ChooseDirDialog, ChoosingADriveMovesTheFolderListThere) {
  const Text elsewhere = ThisProgramsFolder();
  const char16_t letter = static_cast<char16_t>(towlower(elsewhere[0]));
  if (letter == towlower(files.path()[0]))
    GTEST_SKIP() << "the program and the temporary folder share a drive";
  wchar_t saved[MAX_PATH + 1] = {};
  GetCurrentDirectoryW(MAX_PATH + 1, saved);
  SetCurrentDirectoryW(AsWide(elsewhere).data());  // that drive's current folder
  store.Fresh().Set(kRecSection, kDirKey, ToText(files.path()));
  frmChooseDir dialog(store.Fresh());
  dialog.ChooseDir(u"title");
  Text before = dialog.Dir1()->Path();
  ModalScript::Run(dialog, owner.hwnd(), {
      [&] {
        HWND combo = dialog.Drive1()->ComboBox();
        SetFocus(combo);
        SendMessageW(combo, WM_CHAR, letter, 1);  // the user types the drive's letter
      },
      [&] { CloseBox(dialog); },
  });
  SetCurrentDirectoryW(saved);
  EXPECT_EQ(before, NoFinalSeparator(files.path()));
  EXPECT_EQ(dialog.GetDir(), elsewhere) << "folder list, text box and ChosenDir moved together";
}

TEST_F(ChooseDirDialog, ValuesOfTheWrongTypeCountAsMissing) {
  const DWORD one = 1;
  store.WriteRaw(kRecSection, kDirKey, REG_DWORD, &one, sizeof one);
  store.WriteRaw(kRecSection, kCaseKey, REG_DWORD, &one, sizeof one);
  const char bytes[] = "C:\\";
  store.WriteRaw(kHistorySection, u"0", REG_BINARY, bytes, sizeof bytes);
  const Text good = ToText(files.path());
  store.Fresh().Set(kHistorySection, u"1", good);
  frmChooseDir dialog(store.Fresh(), NoFinalSeparator(files.path()));
  dialog.ChooseDir(u"title");
  EXPECT_EQ(test::ShownText(dialog.Text1()), NoFinalSeparator(files.path()));
  EXPECT_FALSE(Checked(dialog.Check1()));
  EXPECT_EQ(ListItems(dialog.List1()), (std::vector<Text>{good}));
}

TEST_F(ChooseDirDialog, HiddenDialogIsFoundAsItWasLeft) {
  const Text first = ToText(files.MakeFolder(L"first"));
  files.MakeFolder(L"first\\inner");
  frmChooseDir dialog(store.Fresh());
  dialog.ChooseDir(u"one");
  ModalScript::Run(dialog, owner.hwnd(), {
      [&] { test::TypeInto(dialog.Text1(), first); },
      [&] { Click(dialog.Command1()); },
  });
  HWND window = dialog.hwnd();
  dialog.ChooseDir(u"two");
  EXPECT_EQ(dialog.hwnd(), window) << "the same window, not a new one";
  EXPECT_EQ(test::ShownText(window), u"two");
  EXPECT_EQ(ListItems(dialog.List1()), (std::vector<Text>{first}));
  EXPECT_EQ(dialog.Dir1()->Path(), NoFinalSeparator(first));
  EXPECT_EQ(test::ShownText(dialog.Text1()), NoFinalSeparator(first))
      << "the moved folder list shows in the text box";
  EXPECT_EQ(dialog.GetDir(), NoFinalSeparator(first));
}

}  // namespace
}  // namespace pd::search::chooser
