/*
 * Checks the folder list against real temporary folders, first as a path cursor without a window,
 * then as a list box under a hidden host window. SetPath resolves its text and lists the
 * subfolders; a success that changes the path raises OnChange, and a failure leaves the path as it
 * was. A double click or Enter in the list box ends in the same kind of path change. Expected
 * paths are built in the form that Path returns.
 */
#include "search/chooser/dir_list_wnd.h"

#include <gtest/gtest.h>

#include "common/wide_win.h"
#include "support/test_folder.h"
#include "support/test_window_win.h"

namespace pd::search::chooser {
namespace {

using test::TestFolder;

Text Folder(const TestFolder& t, std::wstring_view relative = {}) {
  std::wstring path = t.path() + std::wstring(relative);
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return ToText(path);
}

// Restores the process's current folder at the end of a test.
struct CurrentFolderGuard {
  wchar_t saved[MAX_PATH + 1] = {};
  CurrentFolderGuard() { GetCurrentDirectoryW(MAX_PATH + 1, saved); }
  ~CurrentFolderGuard() { SetCurrentDirectoryW(saved); }
};

TEST(DirList, ListsSubfoldersSortedAsFullPaths) {
  TestFolder t;
  t.MakeFolder(L"b");
  t.MakeFolder(L"A");
  t.MakeFolder(L"c\\deeper");
  t.MakeFolder(L".hidden");
  t.WriteFile(L"file.txt", "x");
  DirList dir;  // no window: the walk's cursor
  ASSERT_TRUE(dir.SetPath(ToText(t.path())));
  EXPECT_EQ(dir.Path(), Folder(t)) << "no final separator";
  ASSERT_EQ(dir.SubfolderCount(), 4) << "folders only, dot names included";
  EXPECT_EQ(dir.SubfolderPath(0), Folder(t, L".hidden"));
  EXPECT_EQ(dir.SubfolderPath(1), Folder(t, L"A"));
  EXPECT_EQ(dir.SubfolderPath(2), Folder(t, L"b"));
  EXPECT_EQ(dir.SubfolderPath(3), Folder(t, L"c"));
  // An index outside 0 to 3 gives empty text, so a caller can probe past either end.
  EXPECT_EQ(dir.SubfolderPath(4), u"");
  EXPECT_EQ(dir.SubfolderPath(-1), u"");

  ASSERT_TRUE(dir.SetPath(dir.SubfolderPath(3)));
  EXPECT_EQ(dir.SubfolderCount(), 1);
  EXPECT_EQ(dir.SubfolderPath(0), Folder(t, L"c\\deeper"));
  ASSERT_TRUE(dir.SetPath(dir.SubfolderPath(0)));
  EXPECT_EQ(dir.SubfolderCount(), 0);
}

TEST(DirList, PathForms) {
  TestFolder t;
  t.MakeFolder(L"sub");
  // Declared after t and so destroyed before it: the process has left the folder by the time t
  // goes. Windows does not remove a folder that is a process's current one.
  CurrentFolderGuard guard;
  // Has to come before DirList is constructed, which takes its starting path from the current
  // folder. The relative and drive-alone rows below resolve against it too.
  ASSERT_TRUE(SetCurrentDirectoryW(t.path().c_str()));
  DirList dir;
  EXPECT_EQ(dir.Path(), Folder(t)) << "starts at the current folder";

  struct Row {
    const char* label;
    Text set;
    Text expected;
  };
  const Text drive = Folder(t).substr(0, 2);
  const Row rows[] = {
      {"drive root keeps its separator", drive + u"\\", drive + u"\\"},
      {"full path with separator", ToText(t.path()) + u"sub\\", Folder(t, L"sub")},
      {"relative path", u"sub", Folder(t, L"sub")},
      {"parent by ..", Folder(t, L"sub") + u"\\..", Folder(t)},
      {"drive alone: its current folder", drive, Folder(t)},
      {"drive list caption: its current folder", drive + u" [VOLUME]", Folder(t)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Moves away from the last row's result; two neighbouring rows both expect sub, and the second
    // could otherwise pass without doing anything.
    ASSERT_TRUE(dir.SetPath(u"C:\\"));
    EXPECT_TRUE(dir.SetPath(row.set));
    EXPECT_EQ(dir.Path(), row.expected);
  }
}

TEST(DirList, UnlistableFolderFailsAndStays) {
  TestFolder t;
  std::wstring file = t.WriteFile(L"plain.txt", "x");
  DirList dir;
  ASSERT_TRUE(dir.SetPath(ToText(t.path())));
  int changes = 0;
  // Set after the first successful SetPath, so the count covers just the failing rows.
  dir.OnChange = [&] { ++changes; };
  struct Row {
    const char* label;
    Text set;
  };
  const Row rows[] = {
      {"missing folder", Folder(t, L"nothing")},
      {"a file", ToText(file)},
      {"empty text", u""},
      {"missing drive", u"?:\\x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_FALSE(dir.SetPath(row.set));
    EXPECT_EQ(dir.Path(), Folder(t));
  }
  EXPECT_EQ(changes, 0);
}

TEST(DirList, ChangeOnlyWhenThePathReallyChanges) {
  TestFolder t;
  t.MakeFolder(L"sub");
  DirList dir;
  ASSERT_TRUE(dir.SetPath(ToText(t.path())));
  std::vector<Text> seen;
  // Reads Path inside the callback, which shows that the new path is already in place when
  // OnChange is raised.
  dir.OnChange = [&] { seen.push_back(dir.Path()); };
  EXPECT_TRUE(dir.SetPath(ToText(t.path())));  // same folder, final "\" or not
  EXPECT_TRUE(dir.SetPath(Folder(t)));
  EXPECT_TRUE(dir.SetPath(Folder(t, L"sub")));
  EXPECT_EQ(seen, (std::vector<Text>{Folder(t, L"sub")}));
}

TEST(DirList, ShowsAncestorsThenSubfoldersAndEntersOnDoubleClick) {
  TestFolder t;
  t.MakeFolder(L"one");
  t.MakeFolder(L"two");
  test::HiddenWindow host;
  ASSERT_TRUE(host.hwnd());
  DirList dir;
  // The path is set before the window exists, and Create has to fill the list from it.
  ASSERT_TRUE(dir.SetPath(ToText(t.path())));
  ASSERT_TRUE(dir.Create(host.hwnd(), 100, RECT{0, 0, 200, 300}));
  HWND list = dir.ListBox();
  ASSERT_TRUE(list);

  Text path = Folder(t);
  int depth = 0;
  // Counts separators to get the row of the path itself. For C:\Temp\t1 depth is 2: rows 0 to 2
  // are C:\, Temp and t1, rows 3 and 4 are one and two, five in all. Each level is indented by two
  // more spaces.
  for (char16_t c : path) depth += c == u'\\';
  ASSERT_EQ(test::ListCount(list), depth + 1 + 2) << "root, each folder down to the path, subfolders";
  EXPECT_EQ(test::ListItem(list, 0), path.substr(0, 3));
  EXPECT_EQ(test::ListItem(list, depth), Text(2 * depth, u' ') + path.substr(path.rfind(u'\\') + 1));
  EXPECT_EQ(test::ListItem(list, depth + 1), Text(2 * (depth + 1), u' ') + u"one");
  EXPECT_EQ(test::ListItem(list, depth + 2), Text(2 * (depth + 1), u' ') + u"two");
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), depth) << "the path itself is selected";

  int changes = 0;
  dir.OnChange = [&] { ++changes; };
  test::ClickListItem(list, depth + 2);
  EXPECT_EQ(dir.Path(), Folder(t)) << "a single click only selects";
  test::ClickListItem(list, depth + 2, true);
  EXPECT_EQ(dir.Path(), Folder(t, L"two"));
  EXPECT_EQ(changes, 1);
  // The folder two is one level deeper and has no subfolders: depth + 1 rows down to the test
  // folder, and one for two itself.
  EXPECT_EQ(test::ListCount(list), depth + 2);

  test::ClickListItem(list, depth - 1, true);  // up to the test folder's parent
  EXPECT_EQ(dir.Path(), path.substr(0, path.rfind(u'\\')));

  // Enter, as the dialog's keyboard handling passes it on, opens the selected folder.
  ASSERT_TRUE(dir.SetPath(ToText(t.path())));
  SetFocus(list);
  // LB_SETCURSEL sends no notification to the parent, so the path can change only through the
  // Enter key that follows.
  SendMessageW(list, LB_SETCURSEL, depth + 1, 0);
  MSG enter{list, WM_KEYDOWN, VK_RETURN, 1};
  EXPECT_TRUE(IsDialogMessageW(host.hwnd(), &enter));
  EXPECT_EQ(dir.Path(), Folder(t, L"one"));

  // A listed folder that has gone since leaves the list where it is.
  ASSERT_TRUE(dir.SetPath(ToText(t.path())));
  // Removed after SetPath has listed it, so its row is still there to be clicked although the
  // folder is gone.
  RemoveDirectoryW((t.path() + L"one").c_str());
  test::ClickListItem(list, depth + 1, true);
  EXPECT_EQ(dir.Path(), Folder(t));
}

}  // namespace
}  // namespace pd::search::chooser
