// Measures, under Wine or Windows, how long the results window takes to show a finished
// list of a tree search's size in path order (the context menu's 並べ替え → パス順): the
// order applied and the list painted, beside the same list painted in the search's order,
// and beside sorting the entries one by one by the same comparison.
//   order_bench PATHS [ENTRIES]   PATHS: a UTF-8 file of file paths, one a line (a tree's
//                                 files in the order a walk met them); ENTRIES (1,076,792,
//                                 the kernel tree's "return" hits) spread over them
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

#include "common/settings_store_win.h"
#include "common/wide_win.h"
#include "search/results/entry_order.h"
#include "search/results/entry_order_win.h"
#include "search/results/results_wnd.h"

namespace {

double Ms(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return 1000.0 * double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// The time an act takes, with the list painted after it.
template <typename Act>
double Timed(HWND list, Act act) {
  LARGE_INTEGER a, z;
  QueryPerformanceCounter(&a);
  act();
  UpdateWindow(list);
  QueryPerformanceCounter(&z);
  Pump();
  return Ms(a, z);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using namespace pd::search::results;
  if (argc < 2) {
    std::fprintf(stderr, "usage: order_bench PATHS [ENTRIES]\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::vector<pd::Text> paths;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    pd::Text path = u"C:\\src\\" + pd::FromUtf8(line);
    std::replace(path.begin(), path.end(), u'/', u'\\');
    paths.push_back(std::move(path));
  }
  const std::size_t entries = argc > 2 ? static_cast<std::size_t>(std::wcstoull(argv[2], nullptr, 10)) : 1'076'792;
  if (paths.empty() || entries < paths.size()) {
    std::fprintf(stderr, "no paths, or fewer entries than files\n");
    return 2;
  }
  pd::SettingsStore store(u"VORLEN\\PindrakeBench");
  store.SetInt(u"Results", u"Order", 0);
  uzr results(HitOpeners{}, nullptr, store);
  results.Show();
  results.SetHitLength(6);
  // Each file between 1 and about 3 times its share of the hits, as a tree's files vary.
  std::vector<std::size_t> hits(paths.size(), 1);
  std::size_t left = entries - paths.size();
  unsigned seed = 12345;
  for (std::size_t i = 0; left > 0; i = (i + 1) % paths.size()) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t more = std::min<std::size_t>(left, (seed >> 16) % (2 * entries / paths.size() + 1));
    hits[i] += more;
    left -= more;
  }
  results.RunStarted();
  pd::search::engine::HitBatch batch;
  for (std::size_t f = 0; f < paths.size(); ++f) {
    batch.clear();
    for (std::size_t h = 0; h < hits[f]; ++h) batch.Add(10 + 3 * h, 5, u"\treturn needle(x);");
    results.AppendHits(paths[f], batch);
  }
  results.ShowCount();
  results.RunEnded();
  Pump();
  HWND list = results.List1();

  std::vector<double> byPath, bySearch;
  for (int round = 0; round < 5; ++round) {
    byPath.push_back(Timed(list, [&] { results.SetOrder(EntryOrder::Path); }));
    bySearch.push_back(Timed(list, [&] { results.SetOrder(EntryOrder::Search); }));
  }
  // The end of a run in path order: the order applied as the run's last step.
  results.SetOrder(EntryOrder::Path);
  results.RunStarted();
  const double runEnd = Timed(list, [&] { results.RunEnded(); });

  // The same order got by sorting every entry (by path alone: the list's lines and columns
  // would only cost more).
  ResultList copy;
  for (std::size_t f = 0; f < paths.size(); ++f) {
    batch.clear();
    for (std::size_t h = 0; h < hits[f]; ++h) batch.Add(10 + 3 * h, 5, u"\treturn needle(x);");
    copy.Add(paths[f], batch);
  }
  std::vector<std::uint32_t> rows(copy.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint32_t>(i);
  LARGE_INTEGER a, z;
  QueryPerformanceCounter(&a);
  std::stable_sort(rows.begin(), rows.end(), [&](std::uint32_t x, std::uint32_t y) {
    return ComparePaths(copy.PathAt(x), copy.PathAt(y), CompareFileNames) < 0;
  });
  QueryPerformanceCounter(&z);
  const double entrySort = Ms(a, z);

  std::printf("| %zu entries in %zu files | ms, median of 5 | slowest of 5 |\n|---|---|---|\n",
              results.EntryCount(), paths.size());
  std::printf("| パス順 chosen on the finished list, painted | %.0f | %.0f |\n", Median(byPath),
              *std::max_element(byPath.begin(), byPath.end()));
  std::printf("| 検索順 chosen back, painted | %.0f | %.0f |\n", Median(bySearch),
              *std::max_element(bySearch.begin(), bySearch.end()));
  std::printf("| a run's end in パス順, painted | %.0f | - |\n", runEnd);
  std::printf("| every entry sorted by its path instead | %.0f | - |\n", entrySort);
  std::printf("パス順 / 検索順: %.2f; entry sort / パス順: %.1f; パス順 under 1 s: %s\n",
              Median(byPath) / Median(bySearch), entrySort / Median(byPath),
              *std::max_element(byPath.begin(), byPath.end()) < 1000 ? "yes" : "NO");
  store.Set(u"Results", u"Order", u"0");
  return 0;
}
