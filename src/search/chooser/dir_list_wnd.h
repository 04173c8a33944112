#pragma once
// The folder list: shows the folders from the root down to its path and the path's
// subfolders, and moves into a folder on a double click or Enter. Its path is a full path
// without a final "\" except at a root. It also works with no window at all (or a hidden
// one) as a cursor over a folder tree: set the path, read it, count and name its subfolders.
#include <windows.h>

#include <functional>
#include <vector>

#include "common/text.h"
#include "common/window_base_wnd.h"

namespace pd::search::chooser {

class DirList : public WindowBase {
 public:
  // Starts at the current folder.
  DirList();

  // Creates the list as a child control at a place in pixels; shown unless visible is
  // false. The path is kept; false when the system refuses. The font it is given
  // (WM_SETFONT) is the list box's.
  bool Create(HWND parent, int id, const RECT& place, bool visible = true);
  // The list box inside, for keyboard focus and tests.
  HWND ListBox() const { return list_; }

  const Text& Path() const { return path_; }
  // Moves to a folder: a full or relative path, or a drive alone ("c:", "c: [VOL]"),
  // which gives that drive's current folder. False, and nothing moves, when the folder
  // can't be listed. Raises OnChange when the path really changes.
  bool SetPath(TextView path);
  // The path's subfolders, in the order the list shows them.
  int SubfolderCount() const { return static_cast<int>(subfolders_.size()); }
  // The full path of subfolder i (from 0); empty when there is none.
  Text SubfolderPath(int i) const;

  // The Change event: the path changed, by the program or by the user.
  std::function<void()> OnChange;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Fill();
  void EnterItem(int item);

  Text path_;
  std::vector<Text> ancestors_;   // root first, the path itself last
  std::vector<Text> subfolders_;  // full paths
  HWND list_ = nullptr;
};

}  // namespace pd::search::chooser
