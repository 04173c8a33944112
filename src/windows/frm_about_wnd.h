#pragma once
// frmAbout: the about box. Title, version, the program's picture, a short description,
// OK (also Enter and Esc) and a button that starts the system information tool.
#include <windows.h>

#include "common/handle_win.h"
#include "common/window_base_wnd.h"
#include "windows/sys_info_win.h"

namespace pd {

class frmAbout : public WindowBase {
 public:
  // owner keeps the box out of the taskbar; launch starts the system information tool.
  explicit frmAbout(HWND owner = nullptr, ProgramLauncher launch = LaunchProgram);
  ~frmAbout() override;

  // Creates the box (hidden) at its place with its texts set; false when the system refuses.
  bool Create();
  // Shows it modeless and brings it forward.
  void Show();

  HWND lblTitle() const { return lblTitle_; }
  HWND lblVersion() const { return lblVersion_; }
  HWND lblDescription() const { return lblDescription_; }
  HWND picIcon() const { return picIcon_; }
  HWND cmdOK() const { return cmdOK_; }
  HWND cmdSysInfo() const { return cmdSysInfo_; }

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnDestroyed() override;
  void OnDpiChanged() override;

 private:
  void FitPicture();
  void Load();
  void Paint(HDC dc);

  HWND owner_;
  ProgramLauncher launch_;
  HWND lblTitle_ = nullptr, lblVersion_ = nullptr, lblDescription_ = nullptr;
  HWND picIcon_ = nullptr, cmdOK_ = nullptr, cmdSysInfo_ = nullptr;
  UniqueGdiObject picture_;
};

}  // namespace pd
