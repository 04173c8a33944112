// The save command through the real save dialog, driven from a helper thread.
#include "textops/save_win.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "common/dialogs_win.h"
#include "common/handle_win.h"
#include "common/wide_win.h"
#include "support/dialog_driver.h"
#include "support/test_folder.h"

namespace pd {
namespace {

using test::DialogDriver;
using test::TestFolder;
using namespace std::literals;

constexpr wchar_t kSaveTitle[] = L"ファイル名を付けて保存";

// Runs the test in the folder, as the dialog starts in the current folder.
class InFolder {
 public:
  explicit InFolder(const std::wstring& folder) {
    wchar_t old[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH + 1, old);
    old_ = old;
    SetCurrentDirectoryW(folder.c_str());
  }
  ~InFolder() { SetCurrentDirectoryW(old_.c_str()); }

 private:
  std::wstring old_;
};

TEST(SaveClipText, CancelWritesAndShowsNothing) {
  TestFolder dir;
  InFolder here(dir.path());
  DialogDriver driver({{kSaveTitle, test::PressCancel}});
  SaveClipText(u"text", nullptr);
  ASSERT_EQ(driver.Taken().size(), 1u);
  EXPECT_EQ(driver.Taken()[0].fileType, L"テキスト保存先のファイル(*.*)");
  EXPECT_TRUE(driver.Unexpected().empty()) << "a message was shown";
  EXPECT_TRUE(test::FolderNames(dir.path()).empty());
}

TEST(SaveClipText, WritesExactlyTheBytesUnderTheTypedName) {
  struct Row {
    const char* label;
    const wchar_t* name;
    std::optional<std::string> existing;
    Text text;
    std::string bytes;
  };
  const Row rows[] = {
      {"an existing longer file is replaced", L"old.txt", std::string("0123456789ABCDEF\r\n"),
       u"abc", "abc"},
      {"a name without extension stays so", L"plain", std::nullopt, u"x y", "x y"},
      {"double-byte text: two bytes each", L"sjis.txt", std::nullopt, u"日本語abc",
       "\x93\xFA\x96\x7B\x8C\xEA" "abc"},
      {"line breaks as held, none added", L"lines.txt", std::nullopt, u"a\r\nb\nc", "a\r\nb\nc"},
      {"outside the code page: UTF-8 after a mark", L"wide.txt", std::nullopt,
       u"caf\u00e9 \u0905 \U0001F600 日本", "\xEF\xBB\xBF" "caf\xC3\xA9 \xE0\xA4\x85 \xF0\x9F\x98\x80 "
       "\xE6\x97\xA5\xE6\x9C\xAC"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TestFolder dir;
    InFolder here(dir.path());
    if (row.existing) dir.WriteFile(row.name, *row.existing);
    DialogDriver driver({{kSaveTitle, [&](HWND d) { test::TypeFileNameAndOk(d, row.name); }}});
    SaveClipText(row.text, nullptr);
    EXPECT_EQ(driver.Taken().size(), 1u);
    EXPECT_TRUE(driver.Unexpected().empty()) << "a question or a message was shown";
    std::string bytes;
    ASSERT_TRUE(test::ReadFileBytes(dir.path() + row.name, bytes));
    EXPECT_EQ(bytes, row.bytes);
    EXPECT_EQ(test::FolderNames(dir.path()), std::set<std::wstring>{row.name}) << "stray files";
  }
}

TEST(SaveClipText, TargetThatCannotBeReplacedKeepsItsContent) {
  struct Row {
    const char* label;
    bool readOnly;  // else another program holds it open without sharing
  };
  for (const Row& row : {Row{"held open elsewhere", false}, Row{"read-only", true}}) {
    SCOPED_TRACE(row.label);
    TestFolder dir;
    InFolder here(dir.path());
    std::wstring target = dir.WriteFile(L"kept.txt", "old content");
    UniqueFile holder;
    if (row.readOnly)
      ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    else
      holder.reset(CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr));
    DialogDriver driver({{kSaveTitle, [](HWND d) { test::TypeFileNameAndOk(d, L"kept.txt"); }},
                         {kProgramTitle, test::PressOk}});
    SaveClipText(u"new", nullptr);
    holder.reset();
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);

    auto taken = driver.Taken();
    ASSERT_EQ(taken.size(), 2u) << "no error box";
    EXPECT_EQ(taken[1].text, L"エラーが起こりました");
    EXPECT_EQ(taken[1].buttons, 1);
    EXPECT_FALSE(taken[1].hasIcon);
    std::string bytes;
    ASSERT_TRUE(test::ReadFileBytes(target, bytes));
    EXPECT_EQ(bytes, "old content");
    EXPECT_EQ(test::FolderNames(dir.path()), std::set<std::wstring>{L"kept.txt"})
        << "the new file stayed";
    // Nobody else holds the file any more.
    UniqueFile alone(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(alone) << "a handle was left open";
  }
}

TEST(FileDialogs, OpenTakesTheTypedNameOfAMissingFile) {
  TestFolder dir;
  InFolder here(dir.path());
  DialogDriver driver({{L"開く", [](HWND d) { test::TypeFileNameAndOk(d, L"missing.txt"); }}});
  Text chosen = OpenFileDialog(nullptr, u"すべてのファイル(*.*)\0*.*\0"sv);
  EXPECT_EQ(chosen, ToText(dir.path() + L"missing.txt"));
  ASSERT_EQ(driver.Taken().size(), 1u);
  EXPECT_EQ(driver.Taken()[0].fileType, L"すべてのファイル(*.*)");
  EXPECT_TRUE(driver.Unexpected().empty());
}

TEST(FileDialogs, LeaveTheCurrentFolderAloneAndOpenWhereTheLastOneEnded) {
  TestFolder here, there;
  InFolder in(here.path());
  const std::wstring chosenThere = there.path() + L"first.txt";
  {
    DialogDriver driver({{L"開く", [&](HWND d) { test::TypeFileNameAndOk(d, chosenThere); }}});
    EXPECT_EQ(OpenFileDialog(nullptr, u"a(*.*)\0*.*\0"sv), ToText(chosenThere));
  }
  wchar_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  EXPECT_EQ(std::wstring(current) + L"\\", here.path()) << "the dialog moved the current folder";
  // A name alone lands in the folder the last dialog ended in.
  DialogDriver driver({{kSaveTitle, [](HWND d) { test::TypeFileNameAndOk(d, L"second.txt"); }}});
  EXPECT_EQ(SaveFileDialog(nullptr, u"a(*.*)\0*.*\0"sv), ToText(there.path() + L"second.txt"));
}

TEST(FileDialogs, CancelGivesTheEmptyText) {
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "open");
    DialogDriver driver({{save ? kSaveTitle : L"開く", test::PressCancel}});
    TextView filter = u"a(*.*)\0*.*\0"sv;
    Text chosen = save ? SaveFileDialog(nullptr, filter) : OpenFileDialog(nullptr, filter);
    EXPECT_EQ(chosen, u"");
    EXPECT_EQ(driver.Taken().size(), 1u);
  }
}

}  // namespace
}  // namespace pd
