// Measures, under Wine or Windows, what a user waits for: a tree search through the
// program's own search command into its results window (chooser confirmed at once), and
// the results list taking a million hits. Prints seconds, entries and private memory.
//   gui_search_bench TREE TEXT     the tree search of entry 0, case-sensitive
//   gui_search_bench --million     a million entries into the list, in batches
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "common/wide_win.h"
#include "search/search_command_wnd.h"

namespace {

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

double PrivateMegabytes() {
  PROCESS_MEMORY_COUNTERS_EX pmc{};
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc),
                       sizeof pmc);
  // Wine leaves PrivateUsage at 0; the commit charge is the same figure on Windows.
  return double(pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage) / (1024.0 * 1024.0);
}

// The highest commit charge the process has had.
double PeakPrivateMegabytes() {
  PROCESS_MEMORY_COUNTERS pmc{};
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  return double(pmc.PeakPagefileUsage) / (1024.0 * 1024.0);
}

pd::search::chooser::frmChooseDir* g_chooser = nullptr;
std::wstring g_folder;

}  // namespace

int wmain(int argc, wchar_t** argv) {
  pd::SettingsStore store(u"VORLEN\\PindrakeBench");
  store.SetInt(u"REC", u"O-o", 1);
  pd::search::chooser::frmChooseDir chooser(store);
  pd::search::engine::AbortFlag abortSearch{0};
  pd::search::results::uzr results(pd::search::results::HitOpeners{}, [&] { abortSearch = -1; });
  LARGE_INTEGER t0, t1;

  if (argc == 2 && std::wstring(argv[1]) == L"--million") {
    results.Show();
    double before = PrivateMegabytes(), worstBatch = 0;
    QueryPerformanceCounter(&t0);
    pd::search::engine::HitBatch batch;
    for (int b = 0; b < 100; ++b) {
      batch.clear();
      for (int i = 0; i < 10000; ++i)
        batch.Add(1 + i, 17, u"    return value_of_something(needle, other);");
      pd::Text path = u"C:\\src\\project\\module\\file" + pd::FromUtf8(std::to_string(b)) + u".cpp";
      LARGE_INTEGER a, z;
      QueryPerformanceCounter(&a);
      results.AddHits(path, batch);
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      QueryPerformanceCounter(&z);
      worstBatch = std::max(worstBatch, Seconds(a, z));
    }
    QueryPerformanceCounter(&t1);
    std::printf("list: %zu entries in %.2f s, slowest batch of 10000 %.3f s, private memory +%.0f MB\n",
                results.EntryCount(), Seconds(t0, t1), worstBatch, PrivateMegabytes() - before);
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: gui_search_bench TREE TEXT | --million\n");
    return 2;
  }
  pd::search::SearchCommands searches(results, chooser, abortSearch, store);
  g_chooser = &chooser;
  g_folder = argv[1];
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    if (!g_chooser->hwnd() || !IsWindowVisible(g_chooser->hwnd())) return;
    KillTimer(nullptr, id);
    SetWindowTextW(g_chooser->Text1(), g_folder.c_str());
    SendMessageW(g_chooser->Command1(), BM_CLICK, 0, 0);
  });
  pd::Text clip = pd::ToText(argv[2]), searchText;
  std::int16_t caseMode = 1, busy = 0;
  QueryPerformanceCounter(&t0);
  searches.Run(0, {nullptr, clip, caseMode, busy, searchText, u"bench"});
  MSG msg;
  while (searches.Running() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  QueryPerformanceCounter(&t1);
  std::printf("gui tree search: %zu entries in %.2f s (chooser included), private memory %.0f MB,"
              " peak %.0f MB\n",
              results.EntryCount(), Seconds(t0, t1), PrivateMegabytes(), PeakPrivateMegabytes());
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VORLEN\\PindrakeBench");
  return 0;
}
