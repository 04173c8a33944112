// Opening a hit in the user's editor: the arguments each editor's form gives a real started
// program, and finding an editor's program through App Paths.
#include "search/results/editor_lookup_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/wide_win.h"
#include "search/results/results_test_support.h"
#include "support/test_folder.h"

namespace pd::search::results {
namespace {

TEST(EditorStart, EachEditorGetsItsArgumentsThroughARealStart) {
  test::TestFolder dir;
  const Text path = u"C:\\Users\\太郎\\My Documents\\日本語 メモ.txt";
  const std::wstring wpath = ToWide(path);
  // At "a": 5 characters, 6 UTF-16 units, 8 Shift-JIS bytes into the line.
  const EditorHit hit{path, 3, 6, u"\U00020BB7野家 abc"};
  const struct {
    EditorKind kind;
    Text arguments;
    std::vector<std::wstring> received;
  } cases[] = {
      {EditorKind::Sakura, u"", {L"-Y=3", L"-X=6", wpath}},
      {EditorKind::Hidemaru, u"", {L"/j3,8", wpath}},
      {EditorKind::EmEditor, u"", {wpath, L"/l", L"3", L"/cl", L"6"}},
      {EditorKind::VsCode, u"", {L"--goto", wpath + L":3:6"}},
      {EditorKind::NotepadPlusPlus, u"", {L"-n3", L"-c5", wpath}},
      {EditorKind::Other, u"\"%path%:%line%\" -c %column% %path%", {wpath + L":3", L"-c", L"5", wpath}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(EditorName(c.kind)));
    const EditorChoice choice{c.kind, RecorderPath(), c.arguments};
    EXPECT_EQ(Recorded(dir, [&] { return StartEditor(choice, hit).outcome == EditorStart::Started; }),
              c.received);
  }
}

// A hit past the 16,384 units an entry carries of its line: the editor gets the columns
// of the file's own line (Hidemaru its bytes, Notepad++ its characters).
TEST(EditorStart, AHitPastTheEntrysCutLineTextGetsTheColumnsOfTheFilesLine) {
  test::TestFolder dir;
  Text line;
  while (line.size() < 20000) line += u"日本語abc";
  const std::size_t before = line.size();
  line += u"needle";
  const std::wstring file = dir.WriteFile(L"長い行.txt", codepage::Encode(u"x\r\n" + line + u"\r\n"));
  const Text path = ToText(file);
  const EditorHit hit{path, 2, before + 1, TextView(line).substr(0, 16384)};
  const std::wstring bytes = std::to_wstring(codepage::ByteWidth(TextView(line).substr(0, before)) + 1);
  std::uint64_t characters = 0;
  for (std::size_t i = 0; i < before; i += CharUnitsAt(line, i)) ++characters;
  const struct {
    EditorKind kind;
    std::vector<std::wstring> received;
  } cases[] = {
      {EditorKind::Hidemaru, {L"/j2," + bytes, file}},
      {EditorKind::NotepadPlusPlus, {L"-n2", L"-c" + std::to_wstring(characters + 1), file}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(EditorName(c.kind)));
    const EditorChoice choice{c.kind, RecorderPath(), u""};
    EXPECT_EQ(Recorded(dir, [&] { return StartEditor(choice, hit).outcome == EditorStart::Started; }),
              c.received);
  }
}

// What does not start says why, and names the editor for the user's box.
TEST(EditorStart, WhatDoesNotStartSaysWhyAndNamesTheEditor) {
  test::TestFolder dir;
  const EditorHit hit{u"C:\\a\\b.txt", 3, 6, u"x"};
  const Text folder = RecorderPath().substr(0, RecorderPath().rfind(u'\\'));
  const Text gone = ToText(dir.path()) + u"なくなった\\EmEditor.exe";
  const struct {
    const char* label;
    EditorChoice choice;
    EditorHit hit;
    EditorStart::Outcome outcome;
    Text editor;
  } cases[] = {
      {"no editor chosen", {EditorKind::None, RecorderPath(), u""}, hit, EditorStart::NotChosen, u""},
      {"a preset whose program was never found", {EditorKind::EmEditor, u"", u""}, hit,
       EditorStart::ProgramMissing, u"EmEditor"},
      {"a program that is gone", {EditorKind::EmEditor, gone, u""}, hit, EditorStart::ProgramMissing, gone},
      {"a folder, not a program", {EditorKind::Other, folder, u"%path%"}, hit, EditorStart::ProgramMissing, folder},
      // The stand-in is in the current folder: a relative name would find it there.
      {"a program by a relative name", {EditorKind::Sakura, u"record_args.exe", u""}, hit,
       EditorStart::ProgramMissing, u"record_args.exe"},
      {"a command line longer than the system takes",
       {EditorKind::Other, RecorderPath(), u"%path% " + Text(kMaxCommandLine, u'x')}, hit, EditorStart::TooLong,
       RecorderPath()},
      {"a path that can't be one argument", {EditorKind::Sakura, RecorderPath(), u""},
       {u"C:\\a\" -x \"b.txt", 3, 6, u"x"}, EditorStart::Failed, RecorderPath()},
  };
  wchar_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  ASSERT_TRUE(SetCurrentDirectoryW(ToWide(folder).c_str()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const EditorStart start = StartEditor(c.choice, c.hit);
    EXPECT_EQ(start.outcome, c.outcome);
    EXPECT_EQ(ToUtf8(start.editor), ToUtf8(c.editor));
  }
  SetCurrentDirectoryW(current);
}

// An App Paths entry of the test's own under HKEY_CURRENT_USER, removed at the end.
class AppPathsEntry {
 public:
  AppPathsEntry(const std::wstring& exe, DWORD type, const std::wstring& value)
      : key_(L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + exe) {
    HKEY raw = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw,
                        nullptr) != ERROR_SUCCESS)
      return;
    UniqueHkey key(raw);
    made_ = RegSetValueExW(key.get(), nullptr, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  ~AppPathsEntry() { RegDeleteKeyW(HKEY_CURRENT_USER, key_.c_str()); }
  AppPathsEntry(const AppPathsEntry&) = delete;
  AppPathsEntry& operator=(const AppPathsEntry&) = delete;
  bool made() const { return made_; }

 private:
  std::wstring key_;
  bool made_ = false;
};

bool HasAppPathsEntry(const std::wstring& exe) {
  HKEY raw = nullptr;
  const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + exe;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS) return false;
  RegCloseKey(raw);
  return true;
}

TEST(EditorLookup, FindsTheProgramItsAppPathsEntryNames) {
  test::TestFolder dir;
  const std::wstring fake = dir.WriteFile(L"編集 ソフト\\fake editor.exe", "MZ");
  SetEnvironmentVariableW(L"PD_TEST_EDITOR_DIR", (dir.path() + L"編集 ソフト").c_str());
  const std::wstring prefix = L"pd-test-editor-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  const struct {
    const char* label;
    DWORD type;
    std::wstring value;
    std::wstring found;
  } cases[] = {
      {"a plain path", REG_SZ, fake, fake},
      {"a quoted path", REG_SZ, L"\"" + fake + L"\"", fake},
      {"a path with a variable", REG_EXPAND_SZ, L"%PD_TEST_EDITOR_DIR%\\fake editor.exe", fake},
      {"a path to no file", REG_SZ, dir.path() + L"missing.exe", L""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::wstring exe = prefix + std::to_wstring(++n) + L".exe";
    AppPathsEntry entry(exe, c.type, c.value);
    ASSERT_TRUE(entry.made());
    EXPECT_EQ(ToWide(FindProgram(AsText(exe), {})), c.found);
  }
  // Without an entry: the first candidate that is a file, or nothing.
  const std::wstring unknown = prefix + L"unknown.exe";
  EXPECT_EQ(ToWide(FindProgram(AsText(unknown), {})), L"");
  EXPECT_EQ(ToWide(FindProgram(AsText(unknown), {ToText(dir.path() + L"missing.exe"), ToText(fake)})), fake);
  EXPECT_EQ(FindEditor(EditorKind::None), u"");
  EXPECT_EQ(FindEditor(EditorKind::Other), u"");

  // An editor by its kind, through its program's own entry (never one the user has).
  if (HasAppPathsEntry(L"EmEditor.exe")) GTEST_SKIP() << "this user has an App Paths entry for EmEditor.exe";
  AppPathsEntry emeditor(L"EmEditor.exe", REG_SZ, fake);
  ASSERT_TRUE(emeditor.made());
  EXPECT_EQ(ToWide(FindEditor(EditorKind::EmEditor)), fake);
}

}  // namespace
}  // namespace pd::search::results
