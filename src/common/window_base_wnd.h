#pragma once
// The one window base: registers the class once, keeps `this` from WM_NCCREATE on, and
// routes every message to OnMessage. No exception leaves the window procedure.
// It also makes the window's child controls at their places in twips with the window's
// font, and places them again at the new DPI when the window moves to a monitor of
// another scale (WM_DPICHANGED).
#include <windows.h>

#include <vector>

#include "common/handle_win.h"
#include "common/layout.h"
#include "common/text.h"

namespace pd {

// The extended style of a dialog's controls that tell it nothing of their making and
// ending (for AddControl's exStyle).
inline constexpr DWORD kQuietControl = WS_EX_NOPARENTNOTIFY;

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
  // Shows the window modally to owner, inside the work area of the owner's monitor: the
  // owner is disabled and messages are pumped until this window is hidden or destroyed.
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
    // False for a window that never holds controls (the hidden main window): its making
    // then leaves the common controls unloaded, as a message-only window's does.
    bool controls = true;
  };
  // Creates the window; false when the system refuses.
  bool Create(const ClassSpec& cls, const wchar_t* title, DWORD style, DWORD exStyle, int x,
              int y, int width, int height, HWND owner = nullptr, HMENU menu = nullptr);
  // Handles one message; the default passes it to DefWindowProc.
  virtual LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  // Called once the window is gone (after WM_NCDESTROY).
  virtual void OnDestroyed() {}
  // Called when the DPI has changed, after the controls have their new places and font
  // and the window its new rectangle: for the layout the window does itself.
  virtual void OnDpiChanged() {}
  // Makes TranslateDialogKeys serve this window until it is destroyed.
  void UseDialogKeys();

  // Creates a visible child control of window class cls at a place in twips, with the
  // window's font; null when the system refuses. It keeps its place across DPI changes.
  HWND AddControl(const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, int id,
                  const TwipsRect& place);
  // Puts a child made elsewhere at a place in twips with the window's font, and keeps it
  // there across DPI changes as AddControl's controls.
  void KeepInPlace(HWND child, const TwipsRect& place);
  // The pixels of a place in twips at this window's DPI.
  RECT Pixels(const TwipsRect& place) const;
  // The window's font (the program's UI font at the window's DPI), made on first use.
  HFONT Font();

 private:
  struct PlacedControl {
    HWND hwnd;
    TwipsRect place;
  };
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void DpiChanged(int dpi, const RECT* suggested);
  void PlaceControl(const PlacedControl& control);

  HWND hwnd_ = nullptr;
  int dpi_ = 0;  // the DPI WM_DPICHANGED gave; 0 until then
  UniqueGdiObject font_;
  std::vector<PlacedControl> controls_;
};

// The text of a window or control, as it shows it.
Text WindowTextOf(HWND window);

}  // namespace pd
