// Pindrake's footprint as Wine (or Windows) reports it: the time from starting the
// program to its tray icon being registered, and its memory when idle in the tray.
//   footprint PINDRAKE.EXE [RUNS]
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool IconRegistered(HWND owner) {
  NOTIFYICONDATAW probe{};
  probe.cbSize = NOTIFYICONDATAW_V1_SIZE;
  probe.hWnd = owner;
  return Shell_NotifyIconW(NIM_MODIFY, &probe) != FALSE;
}

HWND MainWindowOf(DWORD pid) {
  HWND w = nullptr;
  while ((w = FindWindowExW(nullptr, w, L"Pindrake.Form1", nullptr))) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == pid) return w;
  }
  return nullptr;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: footprint PINDRAKE.EXE [RUNS]\n");
    return 2;
  }
  int runs = argc > 2 ? _wtoi(argv[2]) : 5;
  std::vector<double> startMs, privateKb, workingKb;
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  for (int run = 0; run < runs; ++run) {
    std::wstring cmd = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
      return 1;
    HWND form1 = nullptr;
    for (int i = 0; i < 20000 && !(form1 && IconRegistered(form1)); ++i) {
      form1 = MainWindowOf(pi.dwProcessId);
      Sleep(1);
    }
    QueryPerformanceCounter(&t1);
    startMs.push_back(1000.0 * double(t1.QuadPart - t0.QuadPart) / double(freq.QuadPart));
    Sleep(2000);  // idle in the tray
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    GetProcessMemoryInfo(pi.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc);
    SIZE_T priv = pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage;
    privateKb.push_back(double(priv) / 1024.0);
    workingKb.push_back(double(pmc.WorkingSetSize) / 1024.0);
    PostMessageW(form1, WM_COMMAND, 1032, 0);  // 終わる
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  std::printf("start to icon registered: median %.0f ms over %d runs\n", Median(startMs), runs);
  std::printf("idle private memory: median %.0f KB; working set %.0f KB\n", Median(privateKb),
              Median(workingKb));
  return 0;
}
