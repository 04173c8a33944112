#pragma once
// Input that is checked for its effect and given again until it takes, as a user who saw
// nothing happen clicks again. On a loaded machine a posted command can reach a window
// before it is ready, a click can land before a window is where it says, and a key can go
// to a window that is not active yet; each of these shows as an input without effect.
// Every wait has a deadline; at it the test fails with what it waited for and what the
// screen showed.
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string_view>

namespace pd::test {

// The longest any test waits for one thing.
constexpr DWORD kLongestWaitMs = 60000;

// Waits until cond holds, serving this thread's messages. At the deadline the test fails
// with `what` and a screen report that names otherPid's windows too.
bool WaitFor(std::string_view what, const std::function<bool()>& cond, DWORD ms = 10000,
             DWORD otherPid = 0);

struct RetryPlan {
  DWORD settleMs = 2000;     // how long one input has to show its effect
  DWORD deadlineMs = 20000;  // when to give up
  DWORD otherPid = 0;        // whose windows the report names beside this process's
};

// Gives an input, waits for its effect, and gives it again while the effect is missing,
// until the deadline (then fails as WaitFor does). Only for inputs that a second time do
// no harm once the first took: the effect is checked before every repetition.
bool ActUntil(std::string_view what, const std::function<void()>& act,
              const std::function<bool()>& took, RetryPlan plan = {});

// What a user's click on a push button produces: its BN_CLICKED notice to its parent,
// posted (the parent may be in another process, or about to run a modal loop). Never a
// BM_CLICK: that is lost when the button's window is not the active one.
void PressButton(HWND button);
// The same notice sent, for a button of this thread whose handler is to run now (one that
// shows a modal box returns when the box is closed).
void PressButtonNow(HWND button);

// Real mouse input at a screen point, its position carried by the button events
// themselves (a separate move can be overtaken by a late pointer event).
enum class MouseButton { Left, Right };
void ClickAt(POINT screen, MouseButton button = MouseButton::Left, int clicks = 1);
// The centre of a window on the screen.
POINT CentreOf(HWND window);

// Real keys for this thread's own windows (or a menu it runs), given again until this
// thread has received the chord's last key: keys go to the foreground thread, and a window
// that was just activated may not be that yet. The chord is pressed in order and released
// in reverse, as a user holds Shift or Ctrl.
bool PressKeys(std::initializer_list<WORD> chord);
// The same keys sent once: for a key inside a menu (the menu's own loop reads it, so no
// hook sees it arrive; whether it took shows as the menu closing).
void SendKeysOnce(std::initializer_list<WORD> chord);

// Clicks an option button until it is the checked one of its group.
bool ChooseOption(HWND option, DWORD otherPid = 0);

}  // namespace pd::test
