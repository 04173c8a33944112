#pragma once
// What the results window's tests share: the recording stand-in, a fixture with openers
// that record, and real input from this program (it reaches the foreground window).
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/files110_win.h"
#include "common/handle_win.h"
#include "search/results/results_wnd.h"
#include "support/desktop_driver_win.h"
#include "support/test_folder.h"
#include "support/verified_input_win.h"

namespace pd::search::results {

inline Text RecorderPath() { return ProgramFolderPath() + u"record_args.exe"; }

inline std::vector<std::wstring> RecordLines(const std::string& bytes) {
  std::wstring all(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
  std::vector<std::wstring> args;
  for (std::size_t start = 0, nl; (nl = all.find(L'\n', start)) != std::wstring::npos; start = nl + 1)
    args.push_back(all.substr(start, nl - start));
  return args;
}

// Runs an open and gives back the arguments the started program received.
inline std::vector<std::wstring> Recorded(const test::TestFolder& dir,
                                          const std::function<bool()>& open) {
  std::wstring file = dir.path() + L"record.txt";
  DeleteFileW(file.c_str());
  SetEnvironmentVariableW(L"PD_RECORD_FILE", file.c_str());
  if (!open()) return {L"<not started>"};
  std::string bytes;
  test::WaitUntil([&] { return test::ReadFileBytes(file, bytes) && !bytes.empty(); }, 10000);
  return RecordLines(bytes);
}

// How many stand-ins are running now: told when records are missing, to show whether a
// start was lost or is slow.
inline std::size_t RunningRecorders() {
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W entry{sizeof entry};
  std::size_t running = 0;
  if (snapshot && Process32FirstW(snapshot.get(), &entry)) do {
      if (_wcsicmp(entry.szExeFile, L"record_args.exe") == 0) ++running;
    } while (Process32NextW(snapshot.get(), &entry));
  return running;
}

// Runs an act that starts the stand-in `count` times and gives back each run's argument
// (a run with other than one argument gives "<n arguments>"), sorted: runs end in any order.
inline std::vector<std::wstring> RecordedByEach(const test::TestFolder& dir, std::size_t count,
                                                const std::function<void()>& act) {
  static int round = 0;
  std::wstring folder = dir.MakeFolder(L"records" + std::to_wstring(++round));
  SetEnvironmentVariableW(L"PD_RECORD_FOLDER", folder.c_str());
  auto records = [&] {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW data;
    UniqueFind find(FindFirstFileW((folder + L"\\*.txt").c_str(), &data));
    if (!find) return found;
    do {
      std::string bytes;
      if (!test::ReadFileBytes(folder + L"\\" + data.cFileName, bytes)) continue;
      std::vector<std::wstring> args = RecordLines(bytes);
      found.push_back(args.size() == 1 ? args[0] : L"<" + std::to_wstring(args.size()) + L" arguments>");
    } while (FindNextFileW(find.get(), &data));
    return found;
  };
  act();
  std::vector<std::wstring> got;
  // A program started under Wine on a loaded machine can take many seconds to come up.
  if (!test::WaitUntil([&] { return (got = records()).size() >= count; }, 60000))
    ADD_FAILURE() << got.size() << " of " << count << " records after 60 s; stand-ins still running: "
                  << RunningRecorders();
  SetEnvironmentVariableW(L"PD_RECORD_FOLDER", nullptr);
  std::sort(got.begin(), got.end());
  return got;
}

class ResultsTest : public ::testing::Test {
 protected:
  HitOpeners Openers() {
    return {RecorderPath(), RecorderPath(), [this](TextView p) {
              associated.push_back(Text(p));
              return true;
            }};
  }
  std::vector<Text> associated;
  int stops = 0;
};

// Makes the window the active one with the keyboard in its list, again while it is not.
inline bool GiveKeyboardTo(const uzr& w) {
  return test::ActUntil(
      "the results list to have the keyboard",
      [&] {
        SetForegroundWindow(w.hwnd());
        SetFocus(w.List1());
      },
      [&] { return GetForegroundWindow() == w.hwnd() && GetFocus() == w.List1(); },
      {.settleMs = 500});
}

}  // namespace pd::search::results
