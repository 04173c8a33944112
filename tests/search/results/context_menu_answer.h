#pragma once
// The results list's context menu opened by real input and answered with a key, for the
// tests of the results window.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "common/wide_win.h"
#include "support/desktop_driver_win.h"
#include "support/verified_input_win.h"

namespace pd::search::results {

using namespace test;

// Waits for this program's popup menu and notes it. The menu is answered with the key only
// when it is the menu expected (`expected`: a right click chose its row, a key found the
// entries chosen); else it is closed with Esc, so that the opening is given again.
struct MenuAnswer {
  static inline WORD key = 0;
  static inline bool answered = false, refused = false;
  static inline RECT place{};
  static inline std::vector<std::wstring> captions;
  static inline std::function<bool()> expected;
  static inline UINT_PTR timer = 0;
  static void Arm(WORD k, std::function<bool()> isExpected) {
    key = k;
    answered = refused = false;
    captions.clear();
    expected = std::move(isExpected);
    timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
      HWND menu = PopupMenuOf(GetCurrentProcessId());
      if (!menu) return;
      KillTimer(nullptr, id);
      timer = 0;
      GetWindowRect(menu, &place);
      HMENU items = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
      captions.clear();
      for (int i = 0; i < GetMenuItemCount(items); ++i) {
        wchar_t text[128] = {};
        GetMenuStringW(items, i, text, 128, MF_BYPOSITION);
        UINT state = GetMenuState(items, i, MF_BYPOSITION);
        // A separator shows as "", an entry that can't be chosen with a "-" before it, one
        // with its check mark with a "✓".
        captions.push_back(state & MF_SEPARATOR ? L""
                                                : std::wstring(state & MF_GRAYED ? L"-" : L"") +
                                                      (state & MF_CHECKED ? L"✓" : L"") + text);
      }
      const bool right = expected();
      (right ? answered : refused) = true;
      SendKeysOnce({right ? key : WORD(VK_ESCAPE)});
    });
  }
  static void Disarm() {
    if (timer) KillTimer(nullptr, timer);
    timer = 0;
  }
  static std::wstring Captions() {
    std::wstring all;
    for (const auto& c : captions) all += L"[" + c + L"]";
    return all;
  }
};

// A right click on a row, or on the list's empty part below its rows.
enum class Trigger { RightClick, RightClickOnNoRow, ShiftF10, MenuKey };

// Opens the list's context menu and answers it with the key. The opening is given again
// while it brought no menu (a key that went to a window not active yet) or not the menu
// expected (a right click that landed before the row was where it said chose nothing).
inline bool AnswerContextMenu(HWND list, Trigger trigger, int row, WORD key, std::function<bool()> expected) {
  auto menuOpen = [] { return PopupMenuOf(GetCurrentProcessId()) != nullptr; };
  MenuAnswer::answered = MenuAnswer::refused = false;
  const bool done = ActUntil(
      "the context menu, as expected, answered",
      [&] {
        WaitUntil([&] { return !menuOpen(); }, 3000);
        MenuAnswer::Arm(key, expected);
        if (trigger == Trigger::RightClick || trigger == Trigger::RightClickOnNoRow) {
          RECT r{};
          ListView_GetItemRect(list, row, &r, LVIR_BOUNDS);
          POINT at{40, trigger == Trigger::RightClick ? (r.top + r.bottom) / 2 : r.bottom + 20};
          ClientToScreen(list, &at);
          WaitUntil([&] { return WindowFromPoint(at) == list; }, 3000);
          ClickAt(at, MouseButton::Right);
        } else {
          SendKeysOnce(trigger == Trigger::ShiftF10 ? std::initializer_list<WORD>{VK_SHIFT, VK_F10}
                                                : std::initializer_list<WORD>{VK_APPS});
        }
        // The menu is answered (or refused) inside its own loop; wait until it has closed.
        WaitUntil([&] { return (MenuAnswer::answered || MenuAnswer::refused) && !menuOpen(); }, 3000);
        MenuAnswer::Disarm();
      },
      [&] { return MenuAnswer::answered && !menuOpen(); }, {.settleMs = 100});
  if (!done) ADD_FAILURE() << "the last menu: " << ToUtf8(AsText(MenuAnswer::Captions()));
  return done;
}

}  // namespace pd::search::results
