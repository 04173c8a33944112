#include "common/files110_win.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/wide_win.h"
#include "support/test_folder.h"

namespace pd {
namespace {

using test::TestFolder;

std::set<Text> ListNames(const std::wstring& pattern) {
  std::set<Text> names;
  WIN32_FIND_DATAW record;
  HANDLE h = FileFindFirst(AsText(pattern), record);
  if (h != INVALID_HANDLE_VALUE) {
    do names.insert(FindRecordName(record));
    while (FileFindNext(h, record));
  }
  FileFindClose(h);
  return names;
}

TEST(Files110, TempFolderPathEndsWithBackslashAndExists) {
  Text temp = TempFolderPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), u'\\');
  EXPECT_TRUE(test::FileExists(ToWide(temp)));
}

TEST(Files110, ShortPathOf) {
  TestFolder dir;
  std::wstring file = dir.WriteFile(L"a rather long file name.text", "x");
  Text shortPath = ShortPathOf(AsText(file));
  ASSERT_FALSE(shortPath.empty());
  EXPECT_TRUE(test::FileExists(ToWide(shortPath)));
  EXPECT_EQ(ShortPathOf(AsText(dir.path() + L"missing.txt")), u"");
}

TEST(Files110, FindListsEveryEntryWithWideNames) {
  TestFolder dir;
  dir.WriteFile(L"plain.txt");
  dir.WriteFile(L"日本語.txt");          // in the code page
  dir.WriteFile(L"\u0905\u00e9.txt");  // outside it
  dir.MakeFolder(L"sub");
  std::set<Text> names = ListNames(dir.path() + L"*.*");
  std::set<Text> expected = {u".", u"..", u"plain.txt", u"日本語.txt", u"\u0905\u00e9.txt",
                             u"sub"};
  EXPECT_EQ(names, expected);
}

TEST(Files110, FindOnNothingGivesMinusOne) {
  TestFolder dir;
  WIN32_FIND_DATAW record;
  EXPECT_EQ(FileFindFirst(AsText(dir.path() + L"*.none"), record), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FileFindFirst(AsText(dir.path() + L"missing\\*.*"), record), INVALID_HANDLE_VALUE);
  EXPECT_EQ(reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE), -1);
  EXPECT_EQ(FileFindClose(INVALID_HANDLE_VALUE), FALSE);
  EXPECT_EQ(FileFindNext(INVALID_HANDLE_VALUE, record), FALSE);
}

TEST(Files110, FindWorksPastMaxPath) {
  TestFolder dir;
  std::wstring deep = L"\\\\?\\" + dir.path();
  for (int i = 0; i < 12; ++i) {
    deep += std::wstring(30, static_cast<wchar_t>(L'a' + i)) + L"\\";
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  }
  ASSERT_GT(deep.size(), static_cast<std::size_t>(MAX_PATH));
  HANDLE f = CreateFileW((deep + L"leaf.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
  EXPECT_TRUE(ListNames(deep + L"*.*").count(u"leaf.txt"));
  DeleteFileW((deep + L"leaf.txt").c_str());
  for (int i = 11; i >= 0; --i) {
    RemoveDirectoryW(deep.c_str());
    deep.resize(deep.size() - 31);
  }
}

TEST(Files110, SpecialFolderPath) {
  Text recent = SpecialFolderPath(CSIDL_RECENT);
  ASSERT_FALSE(recent.empty());
  EXPECT_TRUE(test::FileExists(ToWide(recent)));
  // The "My Computer" folder has no file-system path.
  EXPECT_EQ(SpecialFolderPath(CSIDL_DRIVES), u"");
}

TEST(Files110, ProgramFolderPathHoldsThisProgram) {
  Text folder = ProgramFolderPath();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), u'\\');
  EXPECT_TRUE(test::FileExists(ToWide(folder) + L"common_win_tests.exe"));
}

}  // namespace
}  // namespace pd
