// Measures, under Wine or Windows, what a user waits for: a tree search through the
// program's own search command into its results window (chooser confirmed at once), and
// the results list taking a million hits. Prints seconds, entries and private memory.
//   gui_search_bench TREE TEXT [STOP_S]
//                                  the tree search of entry 0, case-sensitive; with STOP_S,
//                                  the × clicked that many seconds into the run: how soon
//                                  its box comes and the run ends
//   gui_search_bench --million     a million entries into the list, in batches
//   gui_search_bench --keys        Page Down, End, Home and Ctrl+A in a list of a million
//                                  entries: the results list beside a plain owner-data
//                                  list view of the same size (the list view's own keys)
//   gui_search_bench --copy MB     Ctrl+A, Ctrl+C and Yes in a list of long entries of
//                                  about MB megabytes of text: how long the copy takes and
//                                  how soon the window answers meanwhile
#include <windows.h>
#include <psapi.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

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

// A key as the list gets it, and the frame it leads to; gives the milliseconds.
double KeyMs(HWND list, WORD vk, bool control) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = control ? 0x80 : 0;
  SetKeyboardState(keys);
  LARGE_INTEGER a, z;
  QueryPerformanceCounter(&a);
  SendMessageW(list, WM_KEYDOWN, vk, 1);
  SendMessageW(list, WM_KEYUP, vk, 0xC0000001);
  UpdateWindow(GetParent(list));
  QueryPerformanceCounter(&z);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  return Seconds(a, z) * 1000;
}

struct KeyFigures {
  double pageDownMedian = 0, pageDownWorst = 0, end = 0, home = 0, selectAll = 0,
         afterSelectAll = 0;
};

KeyFigures MeasureKeys(HWND list, bool selectAll) {
  KeyFigures f;
  SetFocus(list);
  ListView_SetItemState(list, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  std::vector<double> pages;
  for (int i = 0; i < 100; ++i) pages.push_back(KeyMs(list, VK_NEXT, false));
  std::sort(pages.begin(), pages.end());
  f.pageDownMedian = pages[pages.size() / 2];
  f.pageDownWorst = pages.back();
  f.end = KeyMs(list, VK_END, false);
  f.home = KeyMs(list, VK_HOME, false);
  if (selectAll) {
    f.selectAll = KeyMs(list, 'A', true);
    // The next key clears that selection.
    f.afterSelectAll = KeyMs(list, VK_NEXT, false);
  }
  return f;
}

// A plain owner-data list view of `count` rows, as the system handles its keys.
LRESULT CALLBACK PlainListHost(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lp);
    if (hdr->code == LVN_GETDISPINFOW) {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(lp);
      if ((info->item.mask & LVIF_TEXT) && info->item.cchTextMax > 0)
        lstrcpynW(info->item.pszText, L"C:\\src\\project\\module\\file.cpp //(1):{17}    return x;",
                  info->item.cchTextMax);
      return 0;
    }
  }
  return DefWindowProcW(w, msg, wp, lp);
}

HWND PlainList(int count, RECT place) {
  WNDCLASSW cls{};
  cls.lpfnWndProc = PlainListHost;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.lpszClassName = L"PdBenchPlainList";
  RegisterClassW(&cls);
  HWND host = CreateWindowExW(0, cls.lpszClassName, L"plain list", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              place.left, place.top, place.right - place.left,
                              place.bottom - place.top, nullptr, nullptr, cls.hInstance, nullptr);
  RECT client{};
  GetClientRect(host, &client);
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                              WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER |
                                  LVS_SHOWSELALWAYS,
                              0, 0, client.right, client.bottom, host, nullptr, cls.hInstance, nullptr);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  LVCOLUMNW col{};
  col.mask = LVCF_WIDTH;
  col.cx = 4000;
  ListView_InsertColumn(list, 0, &col);
  ListView_SetItemCountEx(list, count, LVSICF_NOINVALIDATEALL);
  return list;
}

// The first visible dialog box owned by `owner`, on the thread of `owner`.
HWND BoxOwnedBy(HWND owner) {
  struct Look {
    HWND owner, found;
  } look{owner, nullptr};
  EnumThreadWindows(GetWindowThreadProcessId(owner, nullptr), [](HWND w, LPARAM lp) -> BOOL {
    auto* l = reinterpret_cast<Look*>(lp);
    wchar_t cls[16] = {};
    GetClassNameW(w, cls, 16);
    if (IsWindowVisible(w) && GetWindow(w, GW_OWNER) == l->owner && std::wstring(cls) == L"#32770") {
      l->found = w;
      return FALSE;
    }
    return TRUE;
  }, reinterpret_cast<LPARAM>(&look));
  return look.found;
}

std::wstring TitleOf(HWND w) {
  wchar_t text[1024] = {};
  InternalGetWindowText(w, text, 1024);
  return text;
}

bool TitleIs(HWND w, const wchar_t* title) { return TitleOf(w) == title; }

bool TitleEndsWith(HWND w, std::wstring_view end) { return TitleOf(w).ends_with(end); }

// The × clicked as a user clicks it, from another thread; the milliseconds to its box and
// to the run's end (the title "けっか"), or negative when either never came.
struct StopFigures {
  double box = -1, end = -1;
};

StopFigures ClickStop(HWND results, const std::atomic<bool>& running) {
  StopFigures f;
  HWND stop = GetDlgItem(results, 100);
  if (!stop) return f;
  LARGE_INTEGER a, z;
  QueryPerformanceCounter(&a);
  PostMessageW(stop, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  PostMessageW(stop, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  for (int i = 0; i < 60000 && running; ++i) {
    QueryPerformanceCounter(&z);
    if (f.box < 0) {
      if (HWND box = BoxOwnedBy(results)) {
        f.box = Seconds(a, z) * 1000;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      }
    }
    if (f.end < 0 && TitleIs(results, L"けっか")) f.end = Seconds(a, z) * 1000;
    if (f.box >= 0 && f.end >= 0) break;
    Sleep(1);
  }
  return f;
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
  if (argc == 2 && std::wstring(argv[1]) == L"--keys") {
    results.Show();
    pd::search::engine::HitBatch batch;
    for (int b = 0; b < 100; ++b) {
      batch.clear();
      for (int i = 0; i < 10000; ++i) batch.Add(1 + i, 17, u"    return x;");
      results.AddHits(u"C:\\src\\project\\module\\file" + pd::FromUtf8(std::to_string(b)) + u".cpp",
                      batch);
    }
    RECT place{};
    GetWindowRect(results.hwnd(), &place);
    HWND plain = PlainList(static_cast<int>(results.EntryCount()), place);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // Ctrl+A is the results list's own (a plain list view has no such key).
    KeyFigures program = MeasureKeys(results.List1(), true);
    KeyFigures system = MeasureKeys(plain, false);
    auto row = [](const char* what, double a, double b) {
      std::printf("| %s | %.1f | %.1f | %.3f |\n", what, a, b, a / b);
    };
    std::printf("| key, %zu entries | results list (ms) | plain list view (ms) | ratio |\n"
                "|---|---|---|---|\n", results.EntryCount());
    row("Page Down, median of 100", program.pageDownMedian, system.pageDownMedian);
    row("Page Down, slowest of 100", program.pageDownWorst, system.pageDownWorst);
    row("End", program.end, system.end);
    row("Home", program.home, system.home);
    std::printf("| Ctrl+A | %.1f | - | - |\n", program.selectAll);
    std::printf("| Page Down after Ctrl+A | %.1f | - | - |\n", program.afterSelectAll);
    return 0;
  }
  if (argc == 3 && std::wstring(argv[1]) == L"--copy") {
    results.Show();
    const pd::Text line(16000, u'f');  // a minified script's long line, as each entry carries it
    const long entries = std::max(1L, long(_wtof(argv[2]) * (1 << 20) / (2 * 16040)));
    pd::search::engine::HitBatch batch;
    for (long i = 0; i < entries; ++i) batch.Add(1, 1 + i, line);
    results.AddHits(u"C:\\min\\app.js", batch);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    SetFocus(results.List1());
    KeyMs(results.List1(), 'A', true);
    std::size_t units = 0;
    for (std::size_t i = 0; i < results.EntryCount(); ++i) units += results.Entry(i).size() + 2;
    const double before = PeakPrivateMegabytes();
    QueryPerformanceCounter(&t0);
    // The question's Yes from a thread of its own, and from the key on a WM_NULL round trip
    // every 20 ms from another, as another program sees the window, until the copy is done.
    std::atomic<bool> copying{true}, probesDone{false};
    std::atomic<double> boxAfter{-1};
    std::vector<double> answers;
    const DWORD self = GetCurrentProcessId();
    std::thread answerer([&] {
      HWND box = nullptr;
      while (copying && !box) {
        for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, L"#32770", nullptr));) {
          DWORD pid = 0;
          GetWindowThreadProcessId(w, &pid);
          if (pid == self && IsWindowVisible(w)) box = w;
        }
        if (!box) Sleep(5);
      }
      LARGE_INTEGER now;
      QueryPerformanceCounter(&now);
      if (box) boxAfter = Seconds(t0, now) * 1000;
      if (box) PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    });
    std::thread prober([&] {
      while (copying) {
        LARGE_INTEGER a, z;
        DWORD_PTR ignored = 0;
        QueryPerformanceCounter(&a);
        SendMessageTimeoutW(results.hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored);
        QueryPerformanceCounter(&z);
        answers.push_back(Seconds(a, z) * 1000);
        Sleep(20);
      }
      probesDone = true;
    });
    KeyMs(results.List1(), 'C', true);  // returns when the copy is done
    QueryPerformanceCounter(&t1);
    copying = false;
    // A probe sent as the copy ended is answered here.
    while (!probesDone) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      Sleep(1);
    }
    answerer.join();
    prober.join();
    std::sort(answers.begin(), answers.end());
    auto at = [&](double q) { return answers.empty() ? 0.0 : answers[std::size_t(q * (answers.size() - 1))]; };
    std::printf("copy: %zu entries, %.0f MB of text, in %.2f s (the question included, up after"
                " %.0f ms); the window answered in p50 %.1f ms, p99 %.1f ms, worst %.1f ms (%zu"
                " probes); peak %.0f MB (%.0f MB before)\n",
                results.EntryCount(), double(units) * 2 / (1 << 20), Seconds(t0, t1), boxAfter.load(),
                at(0.5), at(0.99), at(1.0), answers.size(), PeakPrivateMegabytes(), before);
    return 0;
  }
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: gui_search_bench TREE TEXT [STOP_S] | --million | --keys | --copy MB\n");
    return 2;
  }
  pd::search::SearchCommands searches(results, chooser, abortSearch, store);
  g_chooser = &chooser;
  g_folder = argv[1];
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    if (!g_chooser->hwnd() || !IsWindowVisible(g_chooser->hwnd())) return;
    KillTimer(nullptr, id);
    SetWindowTextW(g_chooser->Text1(), g_folder.c_str());
    // A click's notice (a BM_CLICK is lost when its window is not the active one).
    SendMessageW(GetParent(g_chooser->Command1()), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(g_chooser->Command1()), BN_CLICKED),
                 reinterpret_cast<LPARAM>(g_chooser->Command1()));
  });
  pd::Text clip = pd::ToText(argv[2]), searchText;
  std::int16_t caseMode = 1, busy = 0;
  QueryPerformanceCounter(&t0);
  // How long the window takes to answer while the run goes on, as another program sees it:
  // a WM_NULL round trip every 20 ms from a thread of its own.
  std::atomic<bool> running{true};
  std::vector<double> answers;
  std::thread prober([&] {
    // From the run's first title on: the chooser before it is not the run.
    HWND window = nullptr;
    while (running && !((window = results.hwnd()) && TitleEndsWith(window, L"内検索中"))) Sleep(1);
    while (running) {
      LARGE_INTEGER a, z;
      DWORD_PTR ignored = 0;
      QueryPerformanceCounter(&a);
      SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &ignored);
      QueryPerformanceCounter(&z);
      if (running) answers.push_back(Seconds(a, z) * 1000);
      Sleep(20);
    }
  });
  const double stopAfter = argc == 4 ? _wtof(argv[3]) : -1;
  StopFigures stopped;
  std::thread stopper;
  if (stopAfter >= 0) {
    stopper = std::thread([&] {
      for (int i = 0; running && i < stopAfter * 100; ++i) Sleep(10);
      if (running && results.hwnd()) stopped = ClickStop(results.hwnd(), running);
    });
  }
  searches.Run(0, {nullptr, clip, caseMode, busy, searchText, u"bench"});
  MSG msg;
  while (searches.Running() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  QueryPerformanceCounter(&t1);
  running = false;
  prober.join();
  if (stopper.joinable()) stopper.join();
  std::sort(answers.begin(), answers.end());
  auto at = [&](double q) { return answers.empty() ? 0.0 : answers[std::size_t(q * (answers.size() - 1))]; };
  std::printf("gui tree search: %zu entries in %.2f s (chooser included), private memory %.0f MB,"
              " peak %.0f MB; the window answered in p50 %.1f ms, p99 %.1f ms, worst %.1f ms"
              " (%zu probes)\n",
              results.EntryCount(), Seconds(t0, t1), PrivateMegabytes(), PeakPrivateMegabytes(),
              at(0.5), at(0.99), at(1.0), answers.size());
  if (stopAfter >= 0)
    std::printf("stop: the × clicked at %.0f s, its box after %.1f ms, the run's end after %.1f ms\n",
                stopAfter, stopped.box, stopped.end);
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VORLEN\\PindrakeBench");
  return 0;
}
