#pragma once
// form2: the simple editor. A sizable tool window holding one multi-line text box,
// Text1, onto which files can be dropped to add their full paths to its end.
#include <windows.h>

#include "common/handle_win.h"
#include "common/text.h"
#include "common/window_base_wnd.h"

namespace pd {

class FileDropTarget;

class form2 : public WindowBase {
 public:
  // owner (the hidden main window) keeps the editor out of the taskbar.
  explicit form2(HWND owner = nullptr) : owner_(owner) {}
  ~form2() override;

  // Creates the window (hidden) with its empty text box; false when the system refuses.
  bool Create();
  // Shows the window and brings it forward.
  void Show();

  HWND Text1() const { return text1_; }
  // What OLE calls for drags over Text1; null when drops could not be registered.
  IDropTarget* DropTarget() const;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnDestroyed() override;
  void OnDpiChanged() override;

 private:
  void PlaceText1();
  void AppendAtEnd(const Text& text);
  void RevokeDrops();

  HWND owner_;
  HWND text1_ = nullptr;
  FileDropTarget* dropTarget_ = nullptr;
};

}  // namespace pd
