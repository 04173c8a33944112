#pragma once
// frmChooseDir: the folder chooser of the folder searches. It offers the folder (typed,
// browsed or picked from the history), the case choice, and remembers the last confirmed
// folder, the case choice and the history in the settings store. Below them, one row of
// the conditions table's chooser conditions: the file mask with its history (an editable
// drop-down) and the check boxes, stored at OK.
//
// Use: ChooseDir(title); Show(owner) (modal); GetDir() gives the folder, "" for nothing.
// The case choice is read from the store afterwards: "REC" "O-o" as an integer.
#include <windows.h>

#include <memory>
#include <vector>

#include "common/handle_win.h"
#include "common/settings_store_win.h"
#include "common/text.h"
#include "common/window_base_wnd.h"
#include "search/chooser/dir_list_wnd.h"
#include "search/chooser/drive_list_wnd.h"
#include "search/conditions/conditions.h"

namespace pd::search::chooser {

// The store's sections and keys of the search settings: the chooser's folder, case choice
// and history, and the searches' choice of leaving binary files out (read at each run).
inline constexpr TextView kRecSection = u"REC";
inline constexpr TextView kDirKey = u"DIR";
inline constexpr TextView kCaseKey = u"O-o";
inline constexpr TextView kSkipBinaryKey = u"SkipBinary";
inline constexpr TextView kHistorySection = u"EnumDirDlgBList";

class frmChooseDir : public WindowBase {
 public:
  // programFolder: what the dialog shows when no folder is stored; empty means the
  // folder of this program.
  explicit frmChooseDir(SettingsStore store = SettingsStore(), TextView programFolder = {});
  ~frmChooseDir() override;

  // Prepares the dialog for one choice, creating its window first when there is none.
  void ChooseDir(TextView szTitle);
  // Shows the dialog modally to owner; returns when it is hidden or destroyed.
  void Show(HWND owner);
  // The folder handed back; also after the window has been destroyed.
  const Text& GetDir() const { return ChosenDir; }

  // The controls, while the window exists (null otherwise).
  HWND Text1() const { return text1_; }
  DirList* Dir1() const { return dir1_.get(); }
  DriveList* Drive1() const { return drive1_.get(); }
  HWND Check1() const { return check1_; }
  HWND List1() const { return list1_; }
  HWND Command1() const { return command1_; }
  HWND Command2() const { return command2_; }
  // The row of conditions: the mask's drop-down, and a check box per flag row of the
  // table shown in the chooser (null for the others).
  HWND Mask() const { return mask_; }
  HWND ConditionBox(const conditions::ConditionRow& row) const;
  const std::vector<Text>& History() const { return history_; }
  const SettingsStore& Store() const { return store_; }

  Text ChosenDir;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnDestroyed() override;

 private:
  bool CreateWindowAndControls();
  void CreationSteps();
  void Confirm();
  void Cancel();
  void PickFromHistory();
  void StoreCaseChoice();
  void MakeConditionRow();
  void ShowConditions();
  void StoreConditions();
  void WriteHistory();
  void OnText1Change();
  void OnDriveChange();
  Text Text1Text() const;
  void SetText1(TextView text);
  Text StoredFolder() const;

  SettingsStore store_;
  Text programFolder_;
  std::vector<Text> history_;  // List1's entries, newest first
  std::unique_ptr<DirList> dir1_;
  std::unique_ptr<DriveList> drive1_;
  HWND text1_ = nullptr, check1_ = nullptr, list1_ = nullptr;
  HWND command1_ = nullptr, command2_ = nullptr;
  HWND mask_ = nullptr;
  std::vector<std::pair<const conditions::ConditionRow*, HWND>> conditionBoxes_;
  HWND lastFocus_ = nullptr;
  bool quiet_ = false;  // set while the object goes away: no handler runs then
};

}  // namespace pd::search::chooser
