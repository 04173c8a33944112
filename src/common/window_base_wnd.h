#pragma once
// The one window base: registers the class once, keeps `this` from WM_NCCREATE on, and
// routes every message to OnMessage. No exception leaves the window procedure.
#include <windows.h>

namespace pd {

class WindowBase {
 public:
  WindowBase() = default;
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;
  virtual ~WindowBase();

  HWND hwnd() const { return hwnd_; }
  // Dots per inch of the window's monitor (the system's when there is no window yet).
  int Dpi() const;
  // Pixels for twips at this window's DPI.
  int Twips(int twips) const;
  // Shows the window modally to owner: the owner is disabled and messages are pumped
  // until this window is hidden or destroyed.
  void RunModal(HWND owner);
  // For message loops: gives a message to the modeless window that asked for the dialog
  // keys (Tab, Enter, Esc, Alt+mnemonic) when it is meant for it or one of its controls.
  // True when the message was used and must not be dispatched again.
  static bool TranslateDialogKeys(MSG& msg);

 protected:
  struct ClassSpec {
    const wchar_t* name;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    UINT style = CS_HREDRAW | CS_VREDRAW;
  };
  // Creates the window; false when the system refuses.
  bool Create(const ClassSpec& cls, const wchar_t* title, DWORD style, DWORD exStyle, int x,
              int y, int width, int height, HWND owner = nullptr, HMENU menu = nullptr);
  // Handles one message; the default passes it to DefWindowProc.
  virtual LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  // Called once the window is gone (after WM_NCDESTROY).
  virtual void OnDestroyed() {}
  // Makes TranslateDialogKeys serve this window until it is destroyed.
  void UseDialogKeys();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  HWND hwnd_ = nullptr;
};

}  // namespace pd
