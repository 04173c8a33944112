// Measures, under Wine or Windows, 再検索 in the results window beside the same search from
// the menu: the tree search of entry 0 with the folder chooser confirmed as soon as it is
// up, then SearchCommands::Rerun of the same text over the same tree, taking turns, each
// timed until the run's end. Prints the medians, the ratio, and the entries of each (equal).
//   gui_rerun_bench TREE TEXT [ROUNDS]    ROUNDS (5) runs of each after one warm-up of each
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "common/wide_win.h"
#include "search/search_command_wnd.h"

namespace {

using Clock = std::chrono::steady_clock;

pd::search::chooser::frmChooseDir* g_chooser = nullptr;
std::wstring g_tree;

// Confirms the chooser with the tree as soon as it shows (its modal loop runs this timer).
void CALLBACK ConfirmChooser(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = g_chooser->hwnd();
  if (!dialog || !IsWindowVisible(dialog)) return;
  KillTimer(nullptr, timer);
  SetWindowTextW(g_chooser->Text1(), g_tree.c_str());
  HWND ok = g_chooser->Command1();
  SendMessageW(GetParent(ok), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(ok), BN_CLICKED), reinterpret_cast<LPARAM>(ok));
}

// Serves the window thread until the run has ended; the seconds since `start`.
double UntilEnd(const pd::search::SearchCommands& searches, Clock::time_point start) {
  MSG msg;
  while (searches.Running() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: gui_rerun_bench TREE TEXT [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc == 4 ? std::max(1, _wtoi(argv[3])) : 5;
  pd::SettingsStore store(u"VORLEN\\PindrakeRerunBench");
  store.SetInt(u"REC", u"O-o", 1);
  pd::search::chooser::frmChooseDir chooser(store);
  pd::search::engine::AbortFlag abortSearch{0};
  pd::search::results::uzr results(pd::search::results::HitOpeners{}, [&] { abortSearch = -1; });
  pd::search::SearchCommands searches(results, chooser, abortSearch, store);
  g_chooser = &chooser;
  g_tree = argv[1];
  pd::Text clip = pd::ToText(argv[2]), searchText;
  std::int16_t caseMode = 1, busy = 0;

  auto menu = [&] {
    SetTimer(nullptr, 0, 5, ConfirmChooser);
    const Clock::time_point start = Clock::now();
    searches.Run(0, {nullptr, clip, caseMode, busy, searchText, u"bench"});
    return UntilEnd(searches, start);
  };
  auto rerun = [&] {
    const Clock::time_point start = Clock::now();
    searches.Rerun(clip);
    return UntilEnd(searches, start);
  };
  menu();  // warm-ups: the file cache, the windows made
  rerun();
  std::vector<double> menuS, rerunS;
  std::size_t menuEntries = 0, rerunEntries = 0;
  for (int r = 0; r < rounds; ++r) {
    menuS.push_back(menu());
    menuEntries = results.EntryCount();
    rerunS.push_back(rerun());
    rerunEntries = results.EntryCount();
  }
  std::printf("| text | entries (menu / 再検索) | menu median (s) | 再検索 median (s) | 再検索 / menu |\n"
              "|---|---|---|---|---|\n"
              "| %s | %zu / %zu | %.2f | %.2f | %.3f |\n",
              pd::ToUtf8(clip).c_str(), menuEntries, rerunEntries, Median(menuS), Median(rerunS),
              Median(rerunS) / Median(menuS));
  std::printf("each of %d rounds, menu / 再検索 (s):", rounds);
  for (int r = 0; r < rounds; ++r) std::printf(" %.2f/%.2f", menuS[r], rerunS[r]);
  std::printf("\n");
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VORLEN\\PindrakeRerunBench");
  return 0;
}
