#include "support/verified_input_win.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/desktop_driver_win.h"
#include "support/screen_report_win.h"

namespace pd::test {

namespace {

void FailWith(std::string_view what, DWORD waitedMs, DWORD otherPid) {
  ADD_FAILURE() << "gave up after " << waitedMs << " ms waiting for: " << what << "\n"
                << ScreenReport(otherPid);
}

// Absolute coordinates of SendInput: 0..65535 over the primary screen.
LONG Normalised(LONG pixel, int extent) {
  return static_cast<LONG>((static_cast<long long>(pixel) * 65536 + extent - 1) / extent);
}

}  // namespace

bool WaitFor(std::string_view what, const std::function<bool()>& cond, DWORD ms, DWORD otherPid) {
  if (ms > kLongestWaitMs) ms = kLongestWaitMs;
  if (WaitUntil(cond, ms)) return true;
  FailWith(what, ms, otherPid);
  return false;
}

bool ActUntil(std::string_view what, const std::function<void()>& act,
              const std::function<bool()>& took, RetryPlan plan) {
  if (plan.deadlineMs > kLongestWaitMs) plan.deadlineMs = kLongestWaitMs;
  const DWORD start = GetTickCount();
  int tries = 0;
  // A repetition is logged: it shows which inputs a loaded machine loses, and how often.
  auto tookAfter = [&] {
    if (tries > 1) std::printf("[ retried  ] %.*s: took on try %d\n", int(what.size()), what.data(), tries);
    return true;
  };
  do {
    if (took()) return tookAfter();
    act();
    ++tries;
    if (WaitUntil(took, plan.settleMs)) return tookAfter();
  } while (GetTickCount() - start < plan.deadlineMs);
  FailWith(std::string(what) + " (given " + std::to_string(tries) + " times)",
           GetTickCount() - start, plan.otherPid);
  return false;
}

void PressButton(HWND button) {
  PostMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

void PressButtonNow(HWND button) {
  SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

void ClickAt(POINT screen, MouseButton button, int clicks) {
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  const DWORD down = button == MouseButton::Left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN;
  const DWORD up = button == MouseButton::Left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP;
  std::vector<INPUT> in;
  for (int i = 0; i < clicks; ++i) {
    for (DWORD flag : {down, up}) {
      INPUT event{};
      event.type = INPUT_MOUSE;
      event.mi.dx = Normalised(screen.x, cx);
      event.mi.dy = Normalised(screen.y, cy);
      event.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flag;
      in.push_back(event);
    }
  }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

namespace {

// The key this thread waits for, and whether its press has arrived.
thread_local WORD tAwaitedKey = 0;
thread_local bool tKeyArrived = false;

LRESULT CALLBACK SeeKey(int code, WPARAM key, LPARAM flags) {
  const bool press = (flags & 0x80000000) == 0;
  if (code >= 0 && press && key == tAwaitedKey) tKeyArrived = true;
  return CallNextHookEx(nullptr, code, key, flags);
}

}  // namespace

void SendKeysOnce(std::initializer_list<WORD> chord) {
  std::vector<INPUT> in;
  for (WORD vk : chord) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = vk;
    in.push_back(i);
  }
  for (auto it = chord.end(); it != chord.begin();) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = *--it;
    i.ki.dwFlags = KEYEVENTF_KEYUP;
    in.push_back(i);
  }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

bool PressKeys(std::initializer_list<WORD> chord) {
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD, SeeKey, nullptr, GetCurrentThreadId());
  tAwaitedKey = chord.end()[-1];
  tKeyArrived = false;
  std::string what = "the key " + std::to_string(tAwaitedKey) + " to reach this thread";
  bool arrived = ActUntil(what, [&] { SendKeysOnce(chord); }, [] { return tKeyArrived; });
  UnhookWindowsHookEx(hook);
  tAwaitedKey = 0;
  return arrived;
}

POINT CentreOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool ChooseOption(HWND option, DWORD otherPid) {
  return ActUntil(
      "the option button checked",
      [&] {
        SetForegroundWindow(GetAncestor(option, GA_ROOT));
        ClickAt(CentreOf(option));
      },
      [&] { return SendMessageW(option, BM_GETCHECK, 0, 0) == BST_CHECKED; },
      {.otherPid = otherPid});
}

}  // namespace pd::test
