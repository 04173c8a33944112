// Starting a program, replacing a file's bytes, the long-path form and the dialog filters,
// on the real system.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/atomic_file_win.h"
#include "common/dialogs_win.h"
#include "common/handle_win.h"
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

// Writes a file by its "\\?\" form, which takes any name at any length.
bool WriteVerbatim(const std::wstring& path, std::string_view bytes, DWORD attributes = 0) {
  UniqueFile f(CreateFileW(VerbatimPath(AsText(path)).c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD n = 0;
  return f && (bytes.empty() || ::WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr));
}

std::string ReadVerbatim(const std::wstring& path) {
  std::string got;
  if (!test::ReadFileBytes(VerbatimPath(AsText(path)), got)) return "(unreadable)";
  return got;
}

// Makes link, a symbolic link to the file target in the same folder. Under Wine,
// CreateSymbolicLinkW reports success without making anything; there the link is made on
// the host side, where Wine sees it as a link. False when neither way makes one.
bool MakeFileLink(const std::wstring& folder, const std::wstring& link, const std::wstring& target) {
  std::wstring linkPath = folder + link;
  if (CreateSymbolicLinkW(linkPath.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      test::FileExists(linkPath))
    return true;
  using UnixName = char*(CDECL*)(LPCWSTR);
  auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return false;
  char* unixLink = unixName(linkPath.c_str());
  if (!unixLink) return false;
  std::wstring command = L"ln -s \"" + target + L"\" \"" + std::wstring(unixLink, unixLink + strlen(unixLink)) + L"\"";
  HeapFree(GetProcessHeap(), 0, unixLink);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Wine's handle to a Unix process is signalled at once: look for the link instead.
  for (int i = 0; i < 200 && !test::FileExists(linkPath); ++i) Sleep(50);
  return test::FileExists(linkPath);
}

// Where a path leads once links are followed.
std::wstring FinalPath(const std::wstring& path) {
  UniqueFile h(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  wchar_t buf[2048] = {};
  if (!h || !GetFinalPathNameByHandleW(h.get(), buf, 2048, FILE_NAME_NORMALIZED)) return L"(none)";
  return buf;
}

std::wstring NameOf(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

TEST(ReplaceFileBytes, ThroughASymbolicLinkWritesTheFileItLeadsTo) {
  TestFolder dir;
  dir.WriteFile(L"real.txt", "old text");
  if (!MakeFileLink(dir.path(), L"link.txt", L"real.txt"))
    GTEST_SKIP() << "no symbolic link can be made here (no privilege, no host side)";
  ASSERT_EQ(NameOf(FinalPath(dir.path() + L"link.txt")), L"real.txt");
  ASSERT_TRUE(ReplaceFileBytes(AsText(dir.path() + L"link.txt"), "new text"));
  EXPECT_EQ(ReadVerbatim(dir.path() + L"real.txt"), "new text");
  EXPECT_EQ(NameOf(FinalPath(dir.path() + L"link.txt")), L"real.txt") << "the link is no longer a link";
  EXPECT_EQ(ReadVerbatim(dir.path() + L"link.txt"), "new text");
  EXPECT_EQ(test::FolderNames(dir.path()), (std::set<std::wstring>{L"link.txt", L"real.txt"}));
}

TEST(ReplaceFileBytes, KeepsTheTargetsAttributes) {
  struct Row {
    const char* label;
    DWORD attributes;
  };
  const Row rows[] = {
      {"hidden", FILE_ATTRIBUTE_HIDDEN},
      {"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TestFolder dir;
    std::wstring target = dir.path() + L"kept.txt";
    ASSERT_TRUE(WriteVerbatim(target, "old", row.attributes));
    ASSERT_EQ(GetFileAttributesW(target.c_str()) & row.attributes, row.attributes);
    ASSERT_TRUE(ReplaceFileBytes(AsText(target), "new"));
    EXPECT_EQ(ReadVerbatim(target), "new");
    EXPECT_EQ(GetFileAttributesW(target.c_str()) & row.attributes, row.attributes);
    EXPECT_EQ(test::FolderNames(dir.path()), std::set<std::wstring>{L"kept.txt"}) << "stray files";
  }
}

TEST(ReplaceFileBytes, ANameNearTheLongestSaves) {
  struct Row {
    const char* label;
    bool existing;
  };
  for (const Row& row : {Row{"replaces", true}, Row{"makes", false}}) {
    SCOPED_TRACE(row.label);
    TestFolder dir;
    const std::wstring name = std::wstring(250, L'n') + L".txt";  // 254, the longest is 255
    std::wstring target = dir.path() + name;
    ASSERT_GT(target.size(), std::size_t{MAX_PATH});
    if (row.existing) {
      ASSERT_TRUE(WriteVerbatim(target, "old"));
    }
    EXPECT_TRUE(ReplaceFileBytes(AsText(target), "new"));
    EXPECT_EQ(ReadVerbatim(target), "new");
    EXPECT_EQ(test::FolderNames(VerbatimPath(AsText(dir.path())) + L"\\"), std::set<std::wstring>{name});
    DeleteFileW(VerbatimPath(AsText(target)).c_str());  // past what the folder's clean-up takes
  }
}

TEST(ReplaceFileBytes, ATargetHeldForAMomentIsWaitedFor) {
  TestFolder dir;
  std::wstring target = dir.WriteFile(L"held.txt", "old");
  // As a virus scanner holds a file: open without delete sharing, which stops the replace.
  HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Let go a little after the new file has been begun, while the replace is being tried.
  std::thread release([&] {
    for (int i = 0; i < 2000; ++i) {
      bool begun = false;
      for (const auto& n : test::FolderNames(dir.path())) begun = begun || n.rfind(L"~pd", 0) == 0;
      if (begun) break;
      Sleep(5);
    }
    Sleep(300);
    CloseHandle(held);
  });
  bool saved = ReplaceFileBytes(AsText(target), "new");
  release.join();
  EXPECT_TRUE(saved);
  EXPECT_EQ(ReadVerbatim(target), "new");
  EXPECT_EQ(test::FolderNames(dir.path()), std::set<std::wstring>{L"held.txt"}) << "stray files";
}

TEST(ReplaceFileBytes, AFailedReplaceLeavesTheOldBytes) {
  TestFolder dir;
  std::wstring target = dir.WriteFile(L"kept.txt", "old bytes");
  // Held without delete sharing for the whole save: every try is refused.
  UniqueFile held(CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  EXPECT_FALSE(ReplaceFileBytes(AsText(target), "new"));
  held.reset();
  EXPECT_EQ(ReadVerbatim(target), "old bytes");
  EXPECT_EQ(test::FolderNames(dir.path()), std::set<std::wstring>{L"kept.txt"}) << "stray files";
}

TEST(VerbatimPath, Table) {
  wchar_t current[MAX_PATH + 1] = {};
  DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, current);
  ASSERT_TRUE(n > 0 && n <= MAX_PATH);
  std::wstring here = current;
  if (here.back() == L'\\') here.pop_back();
  struct Row {
    const char* label;
    std::wstring in;
    std::wstring out;
  };
  const Row rows[] = {
      {"drive path", L"C:\\a\\b.txt", L"\\\\?\\C:\\a\\b.txt"},
      {"slashes", L"C:/a/b", L"\\\\?\\C:\\a\\b"},
      {"device names are names", L"C:\\a\\aux", L"\\\\?\\C:\\a\\aux"},
      {"device name with a type", L"C:\\a\\con.txt\\com1", L"\\\\?\\C:\\a\\con.txt\\com1"},
      {"final dot and blank kept", L"C:\\a.\\b ", L"\\\\?\\C:\\a.\\b "},
      {"dot, dot-dot, doubled separators", L"C:\\a\\.\\b\\..\\\\c\\", L"\\\\?\\C:\\a\\c"},
      {"dot-dot stops at the root", L"C:\\..\\..\\a", L"\\\\?\\C:\\a"},
      {"drive root", L"C:\\", L"\\\\?\\C:\\"},
      {"share", L"\\\\srv\\share\\a\\nul", L"\\\\?\\UNC\\srv\\share\\a\\nul"},
      {"share root", L"\\\\srv\\share", L"\\\\?\\UNC\\srv\\share\\"},
      {"prefixed stays", L"\\\\?\\C:\\a/../b", L"\\\\?\\C:\\a/../b"},
      {"device form stays", L"\\\\.\\pipe\\x", L"\\\\.\\pipe\\x"},
      {"relative", L"sub\\lpt1.log", L"\\\\?\\" + here + L"\\sub\\lpt1.log"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(VerbatimPath(AsText(row.in)), row.out);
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
