// Measures the results window's preview pane under Wine or Windows (not part of the tests).
//   preview_bench --focus SMALL BIG  the focus moved 100 times between two hits of a file,
//                                    each time until the pane has painted the new lines:
//                                    p50 / p99 / worst, for a small file and for a large
//                                    one whose hits lie near its 10,000,000th line (found
//                                    by a real search of it)
//   preview_bench --keys BIG         Page Down 100 times in a list of 1,000,000 entries, each
//                                    a line of BIG, with the pane on where the build has one:
//                                    p50 / p99 per key, and the peak private memory
// BIG: lines of 99 bytes and a line end, "needle" in two lines near the 10,000,000th (see
// bench/gui/run_preview_bench.sh, which makes it). The same source builds before the pane
// existed, for the side-by-side figures of --keys.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/wide_win.h"
#include "search/engine/search_run.h"
#include "search/results/results_wnd.h"

#if __has_include("search/results/preview_pane_wnd.h")
#define PD_BENCH_PANE 1
#else
#define PD_BENCH_PANE 0
#endif

namespace {

using pd::search::engine::HitBatch;
using pd::search::results::uzr;

double Now() {
  LARGE_INTEGER c, f;
  QueryPerformanceCounter(&c);
  QueryPerformanceFrequency(&f);
  return double(c.QuadPart) * 1000.0 / double(f.QuadPart);
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

struct Spread {
  double p50, p99, worst;
};
Spread SpreadOf(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::size_t(q * double(ms.size() - 1))]; };
  return {at(0.5), at(0.99), ms.back()};
}

void Focus(HWND list, int item) {
  ListView_SetItemState(list, -1, 0, LVIS_FOCUSED | LVIS_SELECTED);
  ListView_SetItemState(list, item, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
}

#if PD_BENCH_PANE
// The hits of a real search of one file, listed.
double SearchInto(uzr& results, const std::wstring& file) {
  namespace engine = pd::search::engine;
  engine::SearchRequest req{engine::PlaceKind::File, pd::ToText(file), u"needle", {1}, 8};
  engine::AbortFlag abort{0};
  std::mutex lock;
  std::vector<std::pair<pd::Text, HitBatch>> got;
  engine::SearchSink sink;
  sink.hits = [&](const pd::Text& path, HitBatch& hits) {
    std::lock_guard<std::mutex> hold(lock);
    got.emplace_back(path, std::move(hits));
  };
  const double a = Now();
  engine::SearchRun(req, abort).Run(sink);
  const double took = Now() - a;
  for (auto& [path, hits] : got) results.AddHits(path, hits);
  return took;
}

// Until the pane has painted what the focus asked for; false past 10 s.
bool AwaitPainted(const uzr& results) {
  const double deadline = Now() + 10000;
  while (results.Pane().Reading()) {
    if (Now() > deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    Pump();
  }
  UpdateWindow(results.Pane().hwnd());
  return true;
}

int FocusBench(uzr& results, const std::wstring& small, const std::wstring& big) {
  results.Show();
  const std::size_t first = results.EntryCount();
  SearchInto(results, small);
  const std::size_t second = results.EntryCount();
  const double searched = SearchInto(results, big);
  results.ShowCount();
  Pump();
  if (second - first < 2 || results.EntryCount() - second < 2) {
    std::fprintf(stderr, "each file needs two hits of \"needle\"\n");
    return 1;
  }
  std::printf("| file | hit lines | focus moves | p50 (ms) | p99 (ms) | worst (ms) |\n|---|---|---|---|---|---|\n");
  const struct {
    const char* what;
    std::size_t a, b;
  } files[] = {{"small", first, first + 1}, {"1 GB", second, second + 1}};
  for (const auto& f : files) {
    std::vector<double> ms;
    for (int i = 0; i < 100; ++i) {
      const double a = Now();
      Focus(results.List1(), int(i % 2 ? f.b : f.a));
      if (!AwaitPainted(results)) {
        std::fprintf(stderr, "the pane did not paint within 10 s\n");
        return 1;
      }
      ms.push_back(Now() - a);
    }
    const auto& lines = results.Pane().Shown().lines;
    const Spread s = SpreadOf(ms);
    std::printf("| %s | %llu | %zu | %.2f | %.2f | %.2f |\n", f.what,
                static_cast<unsigned long long>(lines.empty() ? 0 : lines[results.Pane().Shown().hitRow].number),
                ms.size(), s.p50, s.p99, s.worst);
  }
  std::printf("(the 1 GB file searched in %.2f s)\n", searched / 1000);
  return 0;
}
#endif

// The file's lines: "line NNNNNNNN " and the first 85 bytes of three of these.
constexpr const char* kPad = "abcdefghijklmnopqrstuvwxyz0123456789 ";

double PeakPrivateMegabytes() {
  PROCESS_MEMORY_COUNTERS pmc{};
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  return double(pmc.PeakPagefileUsage) / (1024.0 * 1024.0);
}

int KeysBench(uzr& results, const std::wstring& big) {
  results.Show();
  // Line n of the file begins at (n - 1) * 100 while it holds no "needle".
  HWND list = results.List1();
  const std::string pad = std::string(kPad) + kPad + kPad;
  char number[16];
  for (int b = 0; b < 100; ++b) {
    HitBatch batch;
    for (int i = 0; i < 10000; ++i) {
      const int n = b * 10000 + i + 1;
      std::snprintf(number, sizeof number, "%08d ", n);
      const std::string bytes = "line " + std::string(number) + pad.substr(0, 85);
      const std::u16string text(bytes.begin(), bytes.end());
#if PD_BENCH_PANE
      batch.Add(n, 6, text, 8, std::uint64_t(n - 1) * 100);
#else
      batch.Add(n, 6, text, 8);
#endif
    }
    results.AddHits(pd::ToText(big), batch);
  }
  Pump();
  SetFocus(list);
  Focus(list, 0);
  Pump();
  std::vector<double> ms;
  for (int i = 0; i < 100; ++i) {
    const double a = Now();
    SendMessageW(list, WM_KEYDOWN, VK_NEXT, 1);
    SendMessageW(list, WM_KEYUP, VK_NEXT, 0xC0000001);
    UpdateWindow(results.hwnd());
    ms.push_back(Now() - a);
    Pump();  // the pane's lines, where it reads them, come between the keys
  }
  const Spread s = SpreadOf(ms);
#if PD_BENCH_PANE
  const char* pane = results.PreviewOn() ? "on" : "off";
#else
  const char* pane = "none";
#endif
  std::printf("page down, %zu entries, pane %s: p50 %.2f ms, p99 %.2f ms, worst %.2f ms; peak %.0f MB\n",
              results.EntryCount(), pane, s.p50, s.p99, s.worst, PeakPrivateMegabytes());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  pd::search::results::uzr results(pd::search::results::HitOpeners{}, [] {});
#if PD_BENCH_PANE
  // A store of the bench's own, in which the pane is on (its default).
  results.SetSettingsStore(pd::SettingsStore(u"VORLEN\\PindrakePreviewBench"));
#endif
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  int rc = 2;
#if PD_BENCH_PANE
  if (mode == L"--focus" && argc == 4) rc = FocusBench(results, argv[2], argv[3]);
#endif
  if (mode == L"--keys" && argc == 3) rc = KeysBench(results, argv[2]);
  if (rc == 2) std::fprintf(stderr, "usage: preview_bench --focus SMALL BIG | --keys BIG\n");
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VORLEN\\PindrakePreviewBench");
  return rc;
}
