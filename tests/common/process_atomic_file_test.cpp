// Starting a program, replacing a file's bytes, the long-path form and the dialog filters,
// on the real system.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/atomic_file_win.h"
#include "common/dialogs_win.h"
#include "common/long_path_win.h"
#include "common/process_win.h"
#include "common/wide_win.h"
#include "support/test_folder.h"

namespace pd {
namespace {

using test::TestFolder;

Text SystemProgram(const wchar_t* name) {
  wchar_t folder[MAX_PATH + 1] = {};
  UINT n = GetSystemDirectoryW(folder, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return {};
  return ToText(folder) + u"\\" + ToText(name);
}

TEST(StartProcess, RunsTheProgramWithItsCommandLine) {
  Text cmd = SystemProgram(L"cmd.exe");
  ASSERT_TRUE(test::FileExists(ToWide(cmd)));
  struct Row {
    const char* label;
    Text commandLine;
    DWORD exitCode;
  };
  const Row rows[] = {
      {"exit 7", u"cmd.exe /c exit 7", 7},
      {"exit 0", u"cmd.exe /c exit 0", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    UniqueHandle process = StartProcess(cmd, row.commandLine);
    ASSERT_TRUE(process);
    ASSERT_EQ(WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
    DWORD code = 1234;
    ASSERT_TRUE(GetExitCodeProcess(process.get(), &code));
    EXPECT_EQ(code, row.exitCode);
  }
}

TEST(StartProcess, NothingToStartGivesNoHandle) {
  TestFolder dir;
  std::wstring notAProgram = dir.WriteFile(L"text.exe", "not a program");
  struct Row {
    const char* label;
    Text program;
  };
  const Row rows[] = {
      {"empty path", u""},
      {"missing file", ToText(dir.path()) + u"missing.exe"},
      {"not a program", ToText(notAProgram)},
      {"a folder", ToText(dir.path())},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_FALSE(StartProcess(row.program, u"x"));
  }
}

TEST(ReplaceFileBytes, WritesExactlyTheBytesAndLeavesNothingElse) {
  struct Row {
    const char* label;
    const char* old;  // nullptr: no file before
    std::string bytes;
  };
  const Row rows[] = {
      {"new file", nullptr, "hello"},
      {"replaces a longer file", "a much longer old content", "short"},
      {"replaces with nothing", "old", ""},
      {"bytes with NUL and CR LF", "old", std::string("a\0b\r\n", 5)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TestFolder dir;
    std::wstring target = dir.path() + L"名前.txt";
    if (row.old) dir.WriteFile(L"名前.txt", row.old);
    ASSERT_TRUE(ReplaceFileBytes(AsText(target), row.bytes));
    std::string got;
    ASSERT_TRUE(test::ReadFileBytes(target, got));
    EXPECT_EQ(got, row.bytes);
    EXPECT_EQ(test::FolderNames(dir.path()), std::set<std::wstring>{L"名前.txt"}) << "stray files";
  }
}

TEST(ReplaceFileBytes, RefusesWhatIsNotItsToReplace) {
  struct Row {
    const char* label;
    bool readOnly;  // else a folder of that name
  };
  for (const Row& row : {Row{"read-only file", true}, Row{"folder", false}}) {
    SCOPED_TRACE(row.label);
    TestFolder dir;
    std::wstring target = dir.path() + L"kept";
    if (row.readOnly) {
      dir.WriteFile(L"kept", "old content");
      ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    } else {
      dir.MakeFolder(L"kept");
    }
    EXPECT_FALSE(ReplaceFileBytes(AsText(target), "new"));
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (row.readOnly) {
      std::string got;
      ASSERT_TRUE(test::ReadFileBytes(target, got));
      EXPECT_EQ(got, "old content");
    }
    EXPECT_EQ(test::FolderNames(dir.path()), std::set<std::wstring>{L"kept"}) << "the new file stayed";
  }
  EXPECT_FALSE(ReplaceFileBytes(u"", "new"));
}

TEST(ExtendedPath, Table) {
  const std::wstring longName(250, L'a');
  struct Row {
    const char* label;
    std::wstring in;
    std::wstring out;
  };
  const Row rows[] = {
      {"short path stays", L"C:\\a/b.txt", L"C:\\a/b.txt"},
      {"long drive path", L"C:\\" + longName + L"/x", L"\\\\?\\C:\\" + longName + L"\\x"},
      {"long share path", L"\\\\srv\\share\\" + longName,
       L"\\\\?\\UNC\\srv\\share\\" + longName},
      {"prefixed stays", L"\\\\?\\C:\\" + longName + L"/x", L"\\\\?\\C:\\" + longName + L"/x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(ExtendedPath(AsText(row.in)), row.out);
  }
}

// Description and pattern pairs, each ended by one NUL.
std::vector<Text> FilterParts(TextView filter) {
  std::vector<Text> parts;
  while (!filter.empty()) {
    std::size_t end = filter.find(u'\0');
    if (end == TextView::npos) return {u"(no final NUL)"};
    parts.emplace_back(filter.substr(0, end));
    filter.remove_prefix(end + 1);
  }
  return parts;
}

TEST(DialogFilters, PairsEachEndedByOneNul) {
  struct Row {
    const char* label;
    TextView filter;
    std::vector<Text> parts;
  };
  const Row rows[] = {
      {"open: any file", kAnyFileFilter, {u"すべてのファイル(*.*)", u"*.*"}},
      {"save: text", kSaveTextFilter, {u"テキスト保存先のファイル(*.*)", u"*.*"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(FilterParts(row.filter), row.parts);
  }
}

}  // namespace
}  // namespace pd
