#pragma once
// The four search commands of the menu: each gets its place (the folder chooser, the open
// dialog or the recent-documents folder), clears and shows the results window, and scans
// on a worker thread while the windows stay responsive. Hits reach the list in batches,
// in order; the title names the file being scanned and reads "けっか" when the run ends,
// after a box when the run failed before its end. A new search stops a running one
// without waiting for it: each run has its own stop flag, and a stopped run ends by itself.
// While a command chooses its place (chooser or open dialog), or a box or dialog of the
// results window is up, every search entry is refused. Each run reads the stored
// conditions once, as it starts (search/conditions): case, width and kana, binary files,
// whole words, regular expression, and for the folder and tree searches the file mask. A
// regular expression that does not compile is told in a box, and nothing is searched.
// Every run shows its text and place in the results window's bar and puts the text first
// in the stored history; its progress and figures go to the window's status line.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "common/settings_store_win.h"
#include "common/text.h"
#include "common/window_base_wnd.h"
#include "search/chooser/choose_dir_wnd.h"
#include "search/conditions/conditions.h"
#include "search/engine/abort_flag.h"
#include "search/engine/search_run.h"
#include "search/results/results_wnd.h"
#include "search/results/run_status.h"

namespace pd::search {

// The main window's variables that a search run reads and sets.
struct SearchState {
  HWND owner;
  const Text& clipText;
  std::int16_t& caseMode;
  std::int16_t& chooserBusy;
  Text& searchText;
  Text caption;  // the chosen entry's caption: the chooser's title
};

class SearchCommands : public WindowBase {
 public:
  SearchCommands(results::uzr& results, chooser::frmChooseDir& chooser, engine::AbortFlag& abortSearch,
                 SettingsStore store = SettingsStore());
  ~SearchCommands() override;

  // Runs the command of menu entry 0, 1, 2 or 3.
  void Run(int entry, SearchState state);
  // The results window's 再検索: the last run's kind of search over its place again, with
  // `text` and the stored conditions as they now stand, under the rules Run follows (and
  // nothing before a first run, or for an empty text). The window's bar calls it.
  void Rerun(Text text);
  bool Running() const { return worker_.joinable(); }

  // Told the count of entries listed so far while a run goes on (as often as the list's
  // count changes), and nothing once no run goes on.
  std::function<void(std::optional<std::size_t> entriesSoFar)> progress;
  // A search that ended after every file with no entry: its text.
  std::function<void(const Text& searchText)> nothingFound;
  // Hooks for tests: where entry 2 takes its file and entry 3 its folder.
  std::function<Text(HWND owner)> chooseFile;
  std::function<Text()> recentFolder;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  struct Channel;  // what the worker hands over to the window thread
  // A stopped run's thread, joined once it has posted its end.
  struct Retired {
    WPARAM runId;
    std::thread thread;
  };
  void StopRunning();
  void StartScan(engine::PlaceKind kind, Text place, Text text, const conditions::SearchConditions& conditions,
                 bool withMask);
  // Moves the waiting hits into the list and, when it is due, names the file being scanned.
  void Drain();
  void Finish(engine::RunEnd end);
  // The conditions a run with `text` reads from the store, the case as the entry takes it;
  // nothing, after the box that says so, for a regular expression that does not compile.
  std::optional<conditions::SearchConditions> ConditionsFor(const Text& text, bool folderEntry,
                                                            std::int16_t& caseMode);
  // The figures the status line shows of the running search.
  results::RunFigures Figures();

  results::uzr& results_;
  chooser::frmChooseDir& chooser_;
  engine::AbortFlag& abort_;
  SettingsStore store_;
  std::shared_ptr<Channel> channel_;
  WPARAM runCount_ = 0;
  DWORD lastTitleTick_ = 0;
  DWORD lastCountTick_ = 0;
  bool choosing_ = false;  // a chooser or open dialog of a search is up
  bool listFull_ = false;  // the running search filled the list
  Text runText_;           // the running search's text
  // The last run, for 再検索: its kind, place, whether it took the mask (a folder entry's
  // run), the case it searched with and the bar's name for its place.
  struct LastRun {
    engine::PlaceKind kind;
    Text place;
    bool folderEntry;
    std::int16_t caseMode;
    Text placeName;
  };
  std::optional<LastRun> last_;
  engine::MatchOptions runOptions_;  // what the status line names at the end
  bool runMasked_ = false;
  std::chrono::steady_clock::time_point runStart_;
  DWORD lastStatusTick_ = 0;
  std::thread worker_;
  std::vector<Retired> retired_;
};

}  // namespace pd::search
