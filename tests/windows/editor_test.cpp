// form2, the simple editor: its window, its text box and drops through OLE.
#include "windows/form2_wnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/handle_win.h"
#include "support/data_object.h"
#include "support/window_text.h"
#include "windows/window_slot_wnd.h"
#include "support/test_folder.h"
#include "support/verified_input_win.h"

namespace pd {
namespace {

using test::WindowTextOf;

using test::OneFormatData;
using test::TestFolder;

// Tests the editor window from creation to close: its styles and size, the text box that follows
// the client area, and files dropped on it. Drops are tested at two levels: first by calling the
// drop target's methods directly, which needs no pointer, then by a real OLE drag that depends on
// the active window and the cursor position. The tests of the fixture each get a new, shown
// editor; the lifetime test at the end makes its editors through a WindowSlot instead, because the
// slot's memory of the window is what it checks.
class EditorTest : public ::testing::Test {
 protected:
  // GoogleTest skips the test's body after a fatal failure here, so the tests can use the window
  // and its text box without checking again that Create worked.
  void SetUp() override {
    ASSERT_TRUE(editor_.Create());
    editor_.Show();
  }
  form2 editor_;
};

TEST_F(EditorTest, IsASizableToolWindowWithAWrappingTextBox) {
  EXPECT_EQ(WindowTextOf(editor_.hwnd()), L"簡易エディタ");
  LONG style = GetWindowLongW(editor_.hwnd(), GWL_STYLE);
  LONG exStyle = GetWindowLongW(editor_.hwnd(), GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_THICKFRAME);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "it would show in the taskbar";
  RECT r;
  GetWindowRect(editor_.hwnd(), &r);
  // This is the outer size, frame and caption included, unlike a client size taken with
  // GetClientRect.
  EXPECT_EQ(r.right - r.left, editor_.Twips(4650));
  EXPECT_EQ(r.bottom - r.top, editor_.Twips(3165));

  HWND text1 = editor_.Text1();
  wchar_t cls[16] = {};
  GetClassNameW(text1, cls, 16);
  // Window class names do not depend on case, so the comparison ignores it.
  EXPECT_EQ(_wcsicmp(cls, L"Edit"), 0);
  LONG boxStyle = GetWindowLongW(text1, GWL_STYLE);
  EXPECT_TRUE(boxStyle & ES_MULTILINE);
  // A multiline edit control wraps only while it has neither a horizontal scroll bar nor
  // ES_AUTOHSCROLL, so this check and the next one together hold the wrapping.
  EXPECT_FALSE(boxStyle & (WS_HSCROLL | WS_VSCROLL)) << "no scroll bars";
  EXPECT_FALSE(boxStyle & ES_AUTOHSCROLL) << "long lines must wrap";
  EXPECT_EQ(WindowTextOf(text1), L"");
}

TEST_F(EditorTest, TextBoxFillsTheClientAreaAfterEveryResize) {
  struct Row {
    const char* label;
    int width, height;
  };
  for (const Row& row : {Row{"larger", 500, 400}, Row{"smaller", 180, 120}, Row{"wide", 700, 150}}) {
    SCOPED_TRACE(row.label);
    // The size messages are handled before SetWindowPos returns on the window's own thread, so the
    // box can be measured at once without pumping messages.
    SetWindowPos(editor_.hwnd(), nullptr, 0, 0, row.width, row.height, SWP_NOMOVE | SWP_NOZORDER);
    RECT client, box;
    GetClientRect(editor_.hwnd(), &client);
    GetWindowRect(editor_.Text1(), &box);
    // The RECT is passed as two points, its corners, and turned from screen into client
    // coordinates; a box that fills the area then starts at 0,0 and ends at the client's right and
    // bottom.
    MapWindowPoints(nullptr, editor_.hwnd(), reinterpret_cast<POINT*>(&box), 2);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, client.right);
    EXPECT_EQ(box.bottom, client.bottom);
  }
}

TEST_F(EditorTest, DropsAppendFileListPathsAtTheEndOnly) {
  TestFolder dir;
  std::wstring first = dir.WriteFile(L"first.txt");
  std::wstring second = dir.WriteFile(L"日本語 second.txt");
  std::wstring foreign = dir.WriteFile(L"\u0905\u00e9.txt");
  std::wstring folder = dir.MakeFolder(L"sub");
  folder.pop_back();  // a file list names a folder without the final "\"

  struct Row {
    const char* label;
    std::wstring before;
    bool fileList;
    std::vector<std::wstring> paths;  // or the dragged text
    DWORD allowed;
    DWORD effect;
    std::wstring after;
  };
  const DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  const Row rows[] = {
      {"one file onto an empty editor", L"", true, {first}, all, DROPEFFECT_COPY, first},
      {"two files onto x: no separator", L"x", true, {first, second}, all, DROPEFFECT_COPY,
       L"x" + first + second},
      {"a folder like a file", L"", true, {folder}, DROPEFFECT_COPY, DROPEFFECT_COPY, folder},
      {"a name outside the code page", L"", true, {foreign}, all, DROPEFFECT_COPY, foreign},
      {"plain text is refused", L"x", false, {L"dragged"}, all, DROPEFFECT_NONE, L"x"},
      {"a move-only source is refused", L"x", true, {first}, DROPEFFECT_MOVE, DROPEFFECT_NONE, L"x"},
      {"a link-only source is refused", L"x", true, {first}, DROPEFFECT_LINK, DROPEFFECT_NONE, L"x"},
  };
  // The target's methods are called here as OLE would call them, which lets a row choose freely
  // which effects the source allows.
  IDropTarget* target = editor_.DropTarget();
  ASSERT_NE(target, nullptr) << "drops were not registered";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SetWindowTextW(editor_.Text1(), row.before.c_str());
    // With the caret at 0 an insertion at the caret would give the paths followed by x; the
    // expected x, first, second comes out only if the drop appends at the end.
    SendMessageW(editor_.Text1(), EM_SETSEL, 0, 0);  // the caret at the start
    OneFormatData* data =
        row.fileList ? OneFormatData::FileList(row.paths) : OneFormatData::PlainText(row.paths[0]);
    POINT p = test::CentreOf(editor_.Text1());
    POINTL at{p.x, p.y};
    // The effect goes both ways: the allowed effects go in, the chosen one comes out. It is
    // therefore filled again before each call, or DragOver would be offered only what DragEnter
    // had left, such as NONE after a refusal.
    DWORD effect = row.allowed;
    ASSERT_EQ(target->DragEnter(data, MK_LBUTTON, at, &effect), S_OK);
    EXPECT_EQ(effect, row.effect) << "drag enter";
    effect = row.allowed;
    ASSERT_EQ(target->DragOver(MK_LBUTTON, at, &effect), S_OK);
    EXPECT_EQ(effect, row.effect) << "drag over";
    effect = row.allowed;
    // The key state is 0 here, since a drop happens when the mouse button has been released.
    ASSERT_EQ(target->Drop(data, 0, at, &effect), S_OK);
    EXPECT_EQ(effect, row.effect) << "drop";
    // For the refused rows this shows that the text stayed as it was, beyond the effect being
    // NONE.
    EXPECT_EQ(WindowTextOf(editor_.Text1()), row.after);
    data->Release();
  }
}

TEST_F(EditorTest, DropThroughOleDragAndDrop) {
  TestFolder dir;
  std::wstring file = dir.WriteFile(L"dropped by OLE.txt");
  // The editor made active and the pointer over its text box; then the drag, dropped at
  // once. A drop that reached no target (the pointer not yet where the system says, or the
  // editor not yet active) changes nothing, so the whole is given again while the text box
  // did not take the file, until a deadline.
  OneFormatData* data = OneFormatData::FileList({file});
  test::DropAtOnce source;
  DWORD effect = DROPEFFECT_NONE;
  HRESULT hr = E_FAIL;
  test::ActUntil(
      "the file dropped on the editor's text box",
      [&] {
        test::ActUntil(
            "the editor active with the pointer over its text box",
            [&] {
              SetForegroundWindow(editor_.hwnd());
              SetCursorPos(test::CentreOf(editor_.Text1()).x, test::CentreOf(editor_.Text1()).y);
            },
            [&] {
              // The centre is worked out anew at each look, so a window that has moved in the
              // meantime is not judged by an old position.
              const POINT centre = test::CentreOf(editor_.Text1());
              POINT now{};
              return GetForegroundWindow() == editor_.hwnd() && GetCursorPos(&now) &&
                     now.x == centre.x && now.y == centre.y &&
                     WindowFromPoint(centre) == editor_.Text1();
            },
            {.settleMs = 500});
        // Cleared for each attempt, so that the value checked after the loop comes from the last
        // drag alone.
        effect = DROPEFFECT_NONE;
        hr = DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
      },
      [&] { return WindowTextOf(editor_.Text1()) == file; }, {.settleMs = 500});
  data->Release();
  EXPECT_EQ(hr, DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  EXPECT_EQ(WindowTextOf(editor_.Text1()), file);
}

TEST(EditorLifetime, ShowingAgainKeepsTheWindowClosingForgetsIt) {
  // A hidden owner, as the program's main window is: it keeps the editor out of the taskbar.
  UniqueWindow owner(CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                     nullptr, nullptr, nullptr));
  WindowSlot<form2> slot;
  form2* first = slot.Show(owner.get());
  ASSERT_NE(first, nullptr);
  // The handle is copied now, so that the check after the close need not go through first, which
  // the slot no longer hands out by then.
  HWND window = first->hwnd();
  EXPECT_EQ(GetWindow(window, GW_OWNER), owner.get());
  // Marks this window: a second Show that made or reloaded the editor would lose the text.
  SetWindowTextW(first->Text1(), L"kept");
  form2* again = slot.Show(owner.get());
  ASSERT_EQ(again, first);
  EXPECT_EQ(again->hwnd(), window);
  EXPECT_EQ(WindowTextOf(again->Text1()), L"kept");
  EXPECT_TRUE(IsWindowVisible(window));

  // Sent and not posted, so the close has been handled when the call returns and the next lines
  // can check its outcome directly.
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window)) << "closing must destroy the window";
  EXPECT_EQ(slot.Get(), nullptr);
  form2* fresh = slot.Show(owner.get());
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(IsWindow(fresh->hwnd()));
  // The empty box shows that the text went with the closed window and was not carried over to the
  // new one.
  EXPECT_EQ(WindowTextOf(fresh->Text1()), L"");
}

}  // namespace
}  // namespace pd
