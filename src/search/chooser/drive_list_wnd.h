#pragma once
// The drive list: a drop-down list of the drives with their volume names. Its drive
// reads as the caption of the chosen drive ("c: [SYSTEM]", or "c:").
#include <windows.h>

#include <functional>
#include <vector>

#include "common/text.h"
#include "common/window_base_wnd.h"
#include "search/chooser/folder_lookup_win.h"

namespace pd::search::chooser {

class DriveList : public WindowBase {
 public:
  // Starts at the drive of the current folder.
  DriveList();

  // Creates the list as a child control; place holds the closed list's height, the
  // drop-down part comes below it. False when the system refuses. The font it is given
  // (WM_SETFONT) is the combo box's, and the combo box follows its size.
  bool Create(HWND parent, int id, const RECT& place);
  HWND ComboBox() const { return combo_; }

  Text Drive() const;
  // Chooses the drive named by the first letter of the text; false when there is no
  // such drive. Raises OnChange when the drive really changes.
  bool SetDrive(TextView text);
  // The drives as the list shows them.
  const std::vector<DriveEntry>& Drives() const { return drives_; }

  // The Change event: another drive was chosen, by the program or by the user.
  std::function<void()> OnChange;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Refresh();  // reads the drives again
  void Fill();
  int IndexOf(char16_t letter) const;
  void Choose(char16_t letter);

  std::vector<DriveEntry> drives_;
  char16_t current_ = 0;
  HWND combo_ = nullptr;
};

}  // namespace pd::search::chooser
