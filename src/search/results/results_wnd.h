#pragma once
// uzr: the results window. Its list shows one entry per hit, with the hit marked in its
// row; the "×" button stops the running search; three option buttons choose what a
// double-click or Enter opens. A context menu opens, copies or saves the entries, shows
// them in the search's order or by path (並べ替え; the rows go through a row → entry table,
// so every command sees the order shown), turns
// the search conditions marked for it on or off for the next search (one check entry per
// row of the conditions table), and opens the settings. The window is made on first use (hidden unless the use is "show") and
// destroyed with its entries when the user closes it. Above the list, a search bar runs the
// last search again with its text (search_bar_win.h); below it, a status line gives the
// run's figures (status_line_win.h).
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <vector>

#include "common/settings_store_win.h"
#include "common/text.h"
#include "common/window_base_wnd.h"
#include "search/conditions/conditions.h"
#include "search/results/entry_order.h"
#include "search/results/open_hit_win.h"
#include "search/results/preview_pane_wnd.h"
#include "search/results/result_list.h"
#include "search/results/search_bar_win.h"
#include "search/results/status_line_win.h"

namespace pd::search::results {

// The window's plain title: when it is made, and again when a search or command ends.
inline constexpr TextView kResultsTitle = u"けっか";

class uzr : public WindowBase {
 public:
  // stop: raises the running search's abort flag. The store keeps the left strip's choice
  // and the list's order, read when the window is made.
  uzr(HitOpeners openers, std::function<void()> stop, SettingsStore store = SettingsStore());
  ~uzr() override;

  void ClearList();
  // Appends the hits of the file `path` to the list, and shows them.
  void AddHits(TextView path, const engine::HitBatch& hits);
  // Appends them without telling the list its new count: a running search appends many
  // files at a time and shows the count a few times a second (ShowCount), as every new
  // count costs the window time.
  // False when the list is full (ResultList::Add): they are not added then.
  bool AppendHits(TextView path, const engine::HitBatch& hits);
  // The list's bound, for tests.
  void SetEntryBound(std::size_t entries) { entries_.SetBound(entries); }
  // Tells the list its count, when that has changed; true then.
  bool ShowCount();
  // The length, in UTF-16 units, of the hits added from now on (the run's search text):
  // what their rows mark.
  void SetHitLength(std::size_t units);
  void SetTitle(TextView title);
  void Show();
  // Shows the window as the foreground one with the keyboard in its list: at a search's
  // start, after its chooser or open dialog has gone.
  void TakeKeyboard();
  // A run fills the list from now on (it stays in the search's order meanwhile); and its
  // end, which puts the list in the order chosen.
  void RunStarted();
  void RunEnded();
  // Tells the user, in a box, that the run ended before its end: the list is a part.
  void ShowIncomplete();
  // The box that says the list is full and the search stopped there.
  void ShowListFull();
  // After a run whose regular expression could not be matched on some lines to their ends.
  void ShowLimitedLines(std::uint64_t lines);

  // For the window's users and tests.
  bool Exists() const { return hwnd() != nullptr; }
  std::size_t EntryCount() const { return entries_.size(); }
  // The entry that row i shows.
  Text Entry(std::size_t i) const { return entries_.At(view_.EntryAt(i)); }
  OpenMode Mode() const;
  void SetMode(OpenMode mode);
  // The list's order (the context menu's 並べ替え): stored for the next runs, and applied at
  // once unless a run is filling the list.
  EntryOrder Order() const { return order_; }
  void SetOrder(EntryOrder order);
  HWND List1() const { return list_; }
  HWND Command1() const { return stop_; }
  // True while a box or dialog of this window is up: a search started then would change
  // the list under it, so none is.
  bool HasOwnBoxUp() const { return ownBoxes_ > 0; }
  // Opens the entry of the row as a double-click on it does.
  bool OpenEntry(std::size_t row);
  // Opens the entries in the user's editor at their hits, as Shift+Enter does; how many opened.
  std::size_t OpenInEditor(const std::vector<std::size_t>& entries);
  // The context menu's settings entry: the program's settings dialog, owned by this window.
  std::function<void(HWND owner)> showSettings;
  // The context menu's check entries, one per row of the conditions table marked for the
  // menu, each with its row's caption: whether the row's condition is on now (null: none
  // is), and the choice of an entry, told its row and the value it turns the condition to.
  std::function<bool(const conditions::ConditionRow& row)> conditionOn;
  std::function<void(const conditions::ConditionRow& row, bool on)> setCondition;
  // The selected entries, one a line, as Ctrl+C copies them.
  Text SelectedText() const;
  // What Enter and the context menu act on: the selected entries, else the focused one.
  std::vector<std::size_t> ChosenEntries() const;
  // The units of the row's entry text that the row marks.
  TextRange EntryMark(std::size_t row) const;
  // Where the list draws a row's text: its left edge in the list's client pixels.
  int RowTextLeft(int item) const;
  // The preview pane below the list (on unless turned off, which the store remembers).
  // The store is the program's own unless set before the window is made.
  void SetSettingsStore(SettingsStore store) { store_ = std::move(store); }
  bool PreviewOn() const { return previewOn_; }
  void SetPreviewOn(bool on);
  const PreviewPane& Pane() const { return preview_; }
  PreviewPane& Pane() { return preview_; }

  // The search bar: a search's text, the place it searches and the texts' history.
  void ShowSearch(TextView text, TextView place, std::vector<Text> history) {
    bar_.Show(text, place, std::move(history));
  }
  // 再検索 (the button, Enter in the text, F5, Alt+G): told the text as it now stands.
  std::function<void(const Text& text)> rerun;
  // The status line below the list, and the files of the run that could not be read.
  void SetStatus(TextView text) { status_.Show(text); }
  void SetUnreadable(std::vector<Text> paths, std::uint64_t count) { status_.SetUnreadable(std::move(paths), count); }
  const SearchBar& Bar() const { return bar_; }
  const StatusLine& Status() const { return status_; }

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnDestroyed() override;
  void OnDpiChanged() override;

 private:
  bool EnsureWindow();
  void CreateControls();
  void PlaceList();
  LRESULT OnListNotify(NMHDR* hdr);
  LRESULT OnCustomDraw(NMLVCUSTOMDRAW* draw);
  LRESULT OnFindItem(const NMLVFINDITEMW* find) const;
  void ShowListMenu(LPARAM at);
  // The focused entry's lines in the preview pane.
  void PreviewEntry(int item);
  // Opens the entries' files (folders) in the mode, each once, after a question when they
  // are many, and after one for each that would run in the association mode; gives how
  // many opened.
  std::size_t OpenEntries(const std::vector<std::size_t>& entries, OpenMode mode);
  // How many of `count` entries (or folders) to open: all, or past the few that open
  // without a question, none at no and at most kOpenAtMost at yes.
  std::size_t CountToOpen(std::size_t count, bool folders);
  // A yes-or-no question in the program's box, No the default; gives the button.
  int Ask(TextView question);
  // The box for an editor that did not start: a missing one offers the settings.
  void TellEditorFailure(const EditorStart& start);
  void SelectAll();
  void CopySelected();
  void CopyPaths(const std::vector<std::size_t>& entries);
  std::vector<std::size_t> SelectedEntries() const;
  void SaveResults();
  // Puts the list in the chosen order, keeping the focused entry focused.
  void Arrange();

  // Counts a box or dialog of the window as up for its life. A close that comes meanwhile
  // waits for the last of them to end: the code that put them up is still running.
  struct OwnBox {
    explicit OwnBox(uzr& w) : window(w) { ++window.ownBoxes_; }
    ~OwnBox();
    OwnBox(const OwnBox&) = delete;
    OwnBox& operator=(const OwnBox&) = delete;
    uzr& window;
  };
  class LongWork;
  // The program's box with the message, counted as the window's own.
  void Tell(TextView message);

  int ownBoxes_ = 0;
  bool closeAsked_ = false;  // while a box or long work of the window was up
  bool working_ = false;     // a copy or save of the entries goes on (LongWork)
  HitOpeners openers_;
  std::function<void()> stopSearch_;
  ResultList entries_;
  SettingsStore store_;
  EntryOrder order_ = EntryOrder::Search;
  EntryView view_;        // the rows in order_ (none in the search's order)
  bool running_ = false;  // a run fills the list
  HWND stop_ = nullptr, list_ = nullptr;
  HWND lastFocus_ = nullptr;  // the control that had the keys when the window was left
  HWND options_[3] = {};
  SearchBar bar_;
  StatusLine status_;
  PreviewPane preview_;
  bool previewOn_ = true;
};

}  // namespace pd::search::results
