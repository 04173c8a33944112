#pragma once
// uzr: the results window. Its list shows one entry per hit; the "×" button stops the
// running search; three option buttons choose what a double-click opens. The window is
// made on first use (hidden unless the use is "show") and destroyed with its entries
// when the user closes it.
#include <windows.h>

#include <functional>
#include <vector>

#include "common/text.h"
#include "common/window_base_wnd.h"
#include "search/results/open_hit_win.h"
#include "search/results/result_list.h"

namespace pd::search::results {

// The window's plain title: when it is made, and again when a search or command ends.
inline constexpr TextView kResultsTitle = u"けっか";

class uzr : public WindowBase {
 public:
  // stop: raises the running search's abort flag.
  uzr(HitOpeners openers, std::function<void()> stop);
  ~uzr() override;

  void ClearList();
  // Appends the hits of the file `path` to the list.
  void AddHits(TextView path, const engine::HitBatch& hits);
  void SetTitle(TextView title);
  void Show();
  // Tells the user, in a box, that the run ended before its end: the list is a part.
  void ShowIncomplete();

  // For the window's users and tests.
  bool Exists() const { return hwnd() != nullptr; }
  std::size_t EntryCount() const { return entries_.size(); }
  Text Entry(std::size_t i) const { return entries_.At(i); }
  OpenMode Mode() const;
  void SetMode(OpenMode mode);
  HWND List1() const { return list_; }
  HWND Command1() const { return stop_; }
  // Opens the entry as a double-click on it does.
  bool OpenEntry(std::size_t index);
  // The selected entries, one a line, as Ctrl+C copies them.
  Text SelectedText() const;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnDestroyed() override;
  void OnDpiChanged() override;

 private:
  bool EnsureWindow();
  void CreateControls();
  void PlaceList();
  void SyncCount();
  LRESULT OnListNotify(NMHDR* hdr);

  HitOpeners openers_;
  std::function<void()> stopSearch_;
  ResultList entries_;
  HWND stop_ = nullptr, list_ = nullptr;
  HWND options_[3] = {};
};

}  // namespace pd::search::results
