#include "textops/wrap_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "common/files110_win.h"
#include "common/wide_win.h"
#include "support/test_folder.h"

namespace pd {
namespace {

std::wstring ScratchPath() { return ToWide(ProgramFolderPath()) + L"LengthT.bin"; }

TEST(WrapWin, TrimsClipTextAndLeavesTheScratchFileEmpty) {
  DeleteFileW(ScratchPath().c_str());
  Text clip = u"abc   ";
  EXPECT_EQ(WrapClipText(clip), u"abc\r\n");
  EXPECT_EQ(clip, u"abc");
  std::string bytes = "not read";
  ASSERT_TRUE(test::ReadFileBytes(ScratchPath(), bytes));
  EXPECT_EQ(bytes, "");
}

TEST(WrapWin, EmptiesAScratchFileLeftWithContent) {
  test::TestFolder unused;
  HANDLE f = CreateFileW(ScratchPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(f, "old", 3, &written, nullptr);
  CloseHandle(f);
  Text clip = u"日本語";
  EXPECT_EQ(WrapClipText(clip), u"日本語\r\n");
  std::string bytes;
  ASSERT_TRUE(test::ReadFileBytes(ScratchPath(), bytes));
  EXPECT_EQ(bytes, "");
}

TEST(WrapWin, WrapsWhenTheScratchFileCannotBeMade) {
  DeleteFileW(ScratchPath().c_str());
  // A folder in its place: creating the file fails, the wrap goes on.
  ASSERT_TRUE(CreateDirectoryW(ScratchPath().c_str(), nullptr));
  Text clip(71, u'a');
  Text wrapped = WrapClipText(clip);
  RemoveDirectoryW(ScratchPath().c_str());
  EXPECT_EQ(wrapped, Text(70, u'a') + u"\r\na\r\n");
}

}  // namespace
}  // namespace pd
