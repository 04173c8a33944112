// The main of the desktop test programs: GoogleTest's, with a guard around every test.
// After each test, what it left open is closed (its menus ended, its dialogs cancelled),
// so the next test starts on a clean screen. A test still running at its deadline (stuck
// in a modal loop that nothing ends) is reported with what the screen showed; what it has
// open is cancelled, and if that does not free it the program ends as failed, long before
// ctest's own timeout.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/desktop_driver_win.h"
#include "support/screen_report_win.h"

namespace pd::test {
namespace {

// The longest one test may run: the longest, the walk-through, takes well under a minute,
// a few on a loaded machine. PD_TEST_DEADLINE_S sets another (to try the guard itself).
std::chrono::seconds TestDeadline() {
  if (const char* s = std::getenv("PD_TEST_DEADLINE_S"); s && std::atoi(s) > 0)
    return std::chrono::seconds(std::atoi(s));
  return std::chrono::minutes(5);
}
// Tests ended so far: outlives the guard, for the thread that may end the program.
std::atomic<unsigned long long> testsEnded{0};

// How long cancelling what is open may take to free a stuck test.
constexpr auto kGrace = std::chrono::seconds(15);

std::vector<HWND> VisibleWindowsOfThisProcess(const wchar_t* cls) {
  return WindowsOf(GetCurrentProcessId(), cls);  // sends no message: safe from any thread
}

// Asks every open dialog and menu of this process to close, from any thread.
void CancelWhatIsOpen() {
  for (HWND menu : VisibleWindowsOfThisProcess(L"#32768")) PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  for (HWND dialog : VisibleWindowsOfThisProcess(L"#32770")) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    PostMessageW(dialog, WM_CLOSE, 0, 0);
  }
}

class DesktopGuard : public ::testing::EmptyTestEventListener {
 public:
  DesktopGuard() : watchdog_([this] { Watch(); }) {}
  ~DesktopGuard() override {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    watchdog_.join();
  }
  bool Fired() const { return fired_; }

  void OnTestStart(const ::testing::TestInfo& test) override {
    std::lock_guard lock(mutex_);
    name_ = std::string(test.test_suite_name()) + "." + test.name();
    deadline_ = std::chrono::steady_clock::now() + TestDeadline();
    running_ = true;
    changed_.notify_all();
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
    {
      std::lock_guard lock(mutex_);
      running_ = false;
      ++testsEnded;
    }
    changed_.notify_all();
    LeaveTheScreenClean();
  }

 private:
  static void LeaveTheScreenClean() {
    EndMenu();
    if (VisibleWindowsOfThisProcess(L"#32770").empty()) return;
    std::printf("[ guard ] the test left dialogs open; cancelling them.\n%s", ScreenReport().c_str());
    CancelWhatIsOpen();
    WaitUntil([] { return VisibleWindowsOfThisProcess(L"#32770").empty(); }, 3000);
  }

  void Watch() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
      if (!running_) {
        changed_.wait(lock);
        continue;
      }
      if (changed_.wait_until(lock, deadline_) == std::cv_status::no_timeout) continue;
      if (!running_ || std::chrono::steady_clock::now() < deadline_) continue;
      fired_ = true;
      const std::string stuck = name_;
      const unsigned long long test = testsEnded;
      deadline_ = std::chrono::steady_clock::now() + kGrace;
      lock.unlock();
      std::fprintf(stderr, "[ guard ] %s is still running after %lld s; cancelling what is open.\n",
                   stuck.c_str(), static_cast<long long>(TestDeadline().count()));
      std::fflush(stderr);
      // The end comes from a thread of its own that touches no window: a test stuck inside
      // the system's window code can hold up the report and the cancelling too.
      std::thread([stuck, test] {
        std::this_thread::sleep_for(kGrace);
        if (testsEnded != test) return;
        std::fprintf(stderr, "[ guard ] %s did not end; the program ends as failed.\n", stuck.c_str());
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
      }).detach();
      std::fprintf(stderr, "%s", ScreenReport().c_str());
      std::fflush(stderr);
      CancelWhatIsOpen();
      lock.lock();
      changed_.wait_until(lock, deadline_, [&] { return quit_ || testsEnded != test; });
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::string name_;
  std::chrono::steady_clock::time_point deadline_{};
  bool running_ = false, quit_ = false;
  std::atomic<bool> fired_{false};
  std::thread watchdog_;
};

// Wine sets up its display driver and fonts once per process, at their first use. A helper
// thread's first window call (a dialog driver's, the guard's) in that moment can deadlock
// with it: the test's thread waits inside its first device context for the one-time set-up
// that the helper's thread holds while it waits for a lock the test's thread has. Both are
// done here, before any helper thread runs.
void SetUpTheDisplayOnce() {
  if (HDC dc = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr)) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  if (HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr))
    DestroyWindow(probe);
  PumpFor(0);
}

}  // namespace
}  // namespace pd::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  pd::test::SetUpTheDisplayOnce();
  auto* guard = new pd::test::DesktopGuard;
  ::testing::UnitTest::GetInstance()->listeners().Append(guard);
  const int failed = RUN_ALL_TESTS();
  ::testing::UnitTest::GetInstance()->listeners().Release(guard);
  const bool fired = guard->Fired();
  delete guard;
  return failed != 0 || fired ? 1 : 0;
}
