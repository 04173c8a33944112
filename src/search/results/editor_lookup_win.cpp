#include "search/results/editor_lookup_win.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "common/files110_win.h"
#include "common/handle_win.h"
#include "common/paths.h"
#include "common/process_win.h"
#include "common/wide_win.h"
#include "search/engine/file_system.h"
#include "search/results/line_columns.h"

namespace pd::search::results {

namespace {

constexpr TextView kAppPaths = u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr DWORD kMaxValueUnits = 32 * 1024;

bool IsFile(TextView path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The default value of an App Paths entry, its variables expanded and its quotes taken
// off (installers write it either way); empty when there is none.
Text AppPathsValue(HKEY root, REGSAM view, TextView exeName) {
  HKEY raw = nullptr;
  const std::wstring subkey = ToWide(Text(kAppPaths) + Text(exeName));
  if (RegOpenKeyExW(root, subkey.c_str(), 0, KEY_QUERY_VALUE | view, &raw) != ERROR_SUCCESS)
    return Text();
  UniqueHkey key(raw);
  // RRF_RT_REG_SZ also takes a REG_EXPAND_SZ value, expanded.
  constexpr DWORD kFlags = RRF_RT_REG_SZ;
  for (int attempt = 0; attempt < 3; ++attempt) {  // the value may change between the calls
    DWORD bytes = 0;
    if (RegGetValueW(key.get(), nullptr, nullptr, kFlags, nullptr, nullptr, &bytes) != ERROR_SUCCESS ||
        bytes > kMaxValueUnits * sizeof(wchar_t))
      return Text();
    std::wstring buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    const LSTATUS status = RegGetValueW(key.get(), nullptr, nullptr, kFlags, nullptr, buffer.data(), &bytes);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) return Text();
    Text value = ToText(std::wstring_view(buffer.c_str()));
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return Text();
}

struct EditorFiles {
  TextView exe;     // its program's file name, as App Paths knows it
  TextView folder;  // its usual folder below Program Files
  bool perUser;     // also installed for one user, below %LOCALAPPDATA%\Programs
};

EditorFiles FilesOf(EditorKind kind) {
  switch (kind) {
    case EditorKind::Sakura: return {u"sakura.exe", u"sakura", false};
    case EditorKind::Hidemaru: return {u"Hidemaru.exe", u"Hidemaru", false};
    case EditorKind::EmEditor: return {u"EmEditor.exe", u"EmEditor", false};
    case EditorKind::VsCode: return {u"Code.exe", u"Microsoft VS Code", true};
    case EditorKind::NotepadPlusPlus: return {u"notepad++.exe", u"Notepad++", false};
    case EditorKind::None:
    case EditorKind::Other: break;
  }
  return {};
}

}  // namespace

Text FindProgram(TextView exeName, const std::vector<Text>& candidates) {
  // The user's entry first, as the shell reads them; the machine's in both registry views,
  // since 32-bit installers write theirs to the other one.
  const struct {
    HKEY root;
    REGSAM view;
  } entries[] = {{HKEY_CURRENT_USER, 0},
                 {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY},
                 {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY}};
  if (!exeName.empty())
    for (const auto& entry : entries) {
      Text program = AppPathsValue(entry.root, entry.view, exeName);
      if (IsFile(program)) return program;
    }
  for (const Text& candidate : candidates)
    if (IsFile(candidate)) return candidate;
  return Text();
}

Text FindEditor(EditorKind kind) {
  const EditorFiles files = FilesOf(kind);
  if (files.exe.empty()) return Text();
  std::vector<Text> candidates;
  auto add = [&](Text base) {
    if (!base.empty()) candidates.push_back(JoinPath(JoinPath(base, files.folder), files.exe));
  };
  if (files.perUser) {
    const Text local = SpecialFolderPath(CSIDL_LOCAL_APPDATA);
    if (!local.empty()) add(JoinPath(local, u"Programs"));
  }
  add(SpecialFolderPath(CSIDL_PROGRAM_FILES));
  add(SpecialFolderPath(CSIDL_PROGRAM_FILESX86));
  return FindProgram(files.exe, candidates);
}

bool EditorProgramExists(TextView program) { return !PathRoot(program).empty() && IsFile(program); }

EditorStart StartEditor(const EditorChoice& choice, const EditorHit& hit) {
  if (choice.kind == EditorKind::None) return {EditorStart::NotChosen, Text()};
  EditorStart start{EditorStart::Failed, choice.program.empty() ? Text(EditorName(choice.kind)) : choice.program};
  if (!EditorProgramExists(choice.program)) {
    start.outcome = EditorStart::ProgramMissing;
    return start;
  }
  // A hit past the entry's cut line text is counted in the file's own line.
  EditorHit counted = hit;
  if (NeedsLineFromFile(choice, hit)) {
    if (auto file = engine::SystemFileSystem().Open(Text(hit.path)))
      counted.columns = ColumnsInFile(*file, hit.line, hit.column, hit.lineText);
  }
  const Text commandLine = EditorCommandLine(choice, counted);
  if (commandLine.size() > kMaxCommandLine) start.outcome = EditorStart::TooLong;
  else if (!commandLine.empty() && StartProcess(choice.program, commandLine)) start.outcome = EditorStart::Started;
  return start;
}

}  // namespace pd::search::results
