// Pindrake's footprint as Wine (or Windows) reports it: the time from starting the
// program to its tray icon being registered, and its memory when idle in the tray.
//   footprint PINDRAKE.EXE [RUNS] [BARE.EXE]
// With BARE.EXE (a program that only registers a tray icon) the two are run in turn,
// RUNS times each, and the medians are printed side by side with their difference.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr WPARAM kExitCommand = 1032;  // 終わる (the bare program takes it too)

bool IconRegistered(HWND owner) {
  NOTIFYICONDATAW probe{};
  probe.cbSize = NOTIFYICONDATAW_V1_SIZE;
  probe.hWnd = owner;
  return Shell_NotifyIconW(NIM_MODIFY, &probe) != FALSE;
}

struct Search {
  DWORD pid;
  HWND found;
};

// The process's top-level window that owns a registered tray icon (uID 0).
HWND TrayWindowOf(DWORD pid) {
  Search s{pid, nullptr};
  EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != s->pid || !IconRegistered(w)) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Figures {
  std::vector<double> startMs, privateKb, workingKb;
};

bool MeasureOnce(const std::wstring& exe, Figures& f) {
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  std::wstring cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  LARGE_INTEGER t0, t1;
  QueryPerformanceCounter(&t0);
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return false;
  HWND tray = nullptr;
  for (int i = 0; i < 20000 && !tray; ++i) {
    tray = TrayWindowOf(pi.dwProcessId);
    if (!tray) Sleep(1);
  }
  QueryPerformanceCounter(&t1);
  f.startMs.push_back(1000.0 * double(t1.QuadPart - t0.QuadPart) / double(freq.QuadPart));
  Sleep(2000);  // idle in the tray
  PROCESS_MEMORY_COUNTERS_EX pmc{};
  GetProcessMemoryInfo(pi.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc);
  SIZE_T priv = pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage;
  f.privateKb.push_back(double(priv) / 1024.0);
  f.workingKb.push_back(double(pmc.WorkingSetSize) / 1024.0);
  if (tray) PostMessageW(tray, WM_COMMAND, kExitCommand, 0);
  if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return tray != nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: footprint PINDRAKE.EXE [RUNS] [BARE.EXE]\n");
    return 2;
  }
  int runs = argc > 2 ? _wtoi(argv[2]) : 5;
  bool bare = argc > 3;
  Figures ours, floor;
  for (int run = 0; run < runs; ++run) {
    if (!MeasureOnce(argv[1], ours)) return 1;
    if (bare && !MeasureOnce(argv[3], floor)) return 1;
  }
  std::printf("start to icon registered: median %.0f ms over %d runs\n", Median(ours.startMs), runs);
  std::printf("idle private memory: median %.0f KB; working set %.0f KB\n", Median(ours.privateKb),
              Median(ours.workingKb));
  if (bare) {
    std::printf("bare tray program: start %.0f ms, idle private %.0f KB, working set %.0f KB\n",
                Median(floor.startMs), Median(floor.privateKb), Median(floor.workingKb));
    double diffMb = (Median(ours.privateKb) - Median(floor.privateKb)) / 1024.0;
    std::printf("%-62s %+8.2f MB   target <= +1 MB\n",
                "Pindrake idle private memory - a bare tray program's, same Wine", diffMb);
  }
  return 0;
}
