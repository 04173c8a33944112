#include "search/search_command_wnd.h"

#include <shlobj.h>

#include <utility>

#include "common/dialogs_win.h"
#include "common/files110_win.h"
#include "common/sync.h"
#include "search/chooser/chooser_rules.h"
#include "search/chooser/dir_list_wnd.h"
#include "search/conditions/conditions_store_win.h"
#include "search/conditions/history_store_win.h"
#include "search/engine/search_run.h"
#include "search/engine/thread_start.h"

namespace pd::search {

namespace {

constexpr wchar_t kClassName[] = L"Pindrake.SearchCommands";
constexpr UINT kDrainMessage = WM_APP + 1;
constexpr UINT kEndMessage = WM_APP + 2;
constexpr UINT_PTR kTitleTimer = 1;
// The title changes at most four times a second, the list's count once a second: under
// Wine a new title takes a few ms of the window's time, and a new count the repaint of the
// list's scroll bars, 20-90 ms while a search keeps the Wine server busy.
constexpr UINT kTitleIntervalMs = 250;
constexpr UINT kCountIntervalMs = 1000;
constexpr std::size_t kMaxPendingBytes = 2u << 20;  // the worker waits past this much

}  // namespace

// Shared by the worker and the window thread; the worker never touches a window.
struct SearchCommands::Channel {
  Mutex lock;
  ConditionVariable drained;
  struct FileHits {
    Text path;
    engine::HitBatch hits;
  };
  std::vector<FileHits> pending;
  std::size_t pendingBytes = 0;
  Text scanning;
  bool titleDirty = false;
  bool drainPosted = false;
  HWND window = nullptr;
  // This run's own stop: a new run never lowers it. Raised under the lock, so that a
  // worker waiting for the list can't miss it.
  engine::AbortFlag stop{0};
  // Lines the run's regular expression could not be matched on to their ends.
  std::atomic<std::uint64_t> limitedLines{0};
  // Under the lock: the files whose turn came, those with hits, those that could not be
  // read (the first kUnreadableKept of them kept).
  std::uint64_t files = 0, filesWithHits = 0, unreadableCount = 0;
  std::vector<Text> unreadable;
  // How the run ended (a RunEnd), once the worker has posted its end; -1 before.
  std::atomic<int> end{-1};
  void Stop() {
    {
      std::lock_guard<Mutex> hold(lock);
      stop = engine::kAbort;
    }
    drained.notify_all();
  }
};

SearchCommands::SearchCommands(results::uzr& results, chooser::frmChooseDir& chooser,
                               engine::AbortFlag& abortSearch, SettingsStore store)
    : results_(results), chooser_(chooser), abort_(abortSearch), store_(std::move(store)) {
  Create(ClassSpec{kClassName}, L"", 0, 0, 0, 0, 0, 0, HWND_MESSAGE);
  results_.rerun = [this](const Text& text) { Rerun(text); };
  results_.ShowSearch({}, {}, conditions::ReadSearchTextHistory(store_));
  chooseFile = [](HWND owner) {
    return OpenFileDialog(owner, kAnyFileFilter);
  };
  recentFolder = [] { return SpecialFolderPath(CSIDL_RECENT); };
}

SearchCommands::~SearchCommands() {
  // Every run is stopped, and the walk sees it at its next folder: the joins are short.
  if (channel_) channel_->Stop();
  if (worker_.joinable()) worker_.join();
  for (Retired& r : retired_) r.thread.join();
}

void SearchCommands::StopRunning() {
  if (!worker_.joinable()) return;
  channel_->Stop();
  retired_.reserve(retired_.size() + 1);  // no throw below with the thread in hand
  // The window thread never waits for a run: the thread is joined when its end comes.
  retired_.push_back({runCount_, std::move(worker_)});
  channel_.reset();  // its remaining hits belong to the stopped run
  KillTimer(hwnd(), kTitleTimer);
  if (progress) progress(std::nullopt);
}

void SearchCommands::Run(int entry, SearchState state) {
  // A command inside a chooser's or open dialog's message loop would start a run the
  // waiting command then knows nothing of; one under a box or dialog of the results window
  // would change the list that box is about.
  if (choosing_ || results_.HasOwnBoxUp()) return;
  struct Choosing {
    bool& flag;
    explicit Choosing(bool& f) : flag(f) { flag = true; }
    ~Choosing() { flag = false; }
  };
  bool folderEntry = entry == 0 || entry == 1;
  if (entry <= 2) {
    if (state.chooserBusy == 1) return;
    StopRunning();
    abort_ = 0;  // lowered for this run
    results_.ClearList();
    results_.Show();
  } else {
    StopRunning();
  }

  Text place;
  if (folderEntry) {
    state.chooserBusy = 1;
    Choosing choosing(choosing_);
    chooser_.ChooseDir(state.caption);
    chooser_.Show(state.owner);
    place = chooser_.GetDir();
    state.chooserBusy = 0;
  } else if (entry == 2) {
    Choosing choosing(choosing_);
    place = chooseFile ? chooseFile(state.owner) : Text();
  } else {
    place = recentFolder ? recentFolder() : Text();
  }
  if (place.empty()) return;
  const std::optional<conditions::SearchConditions> conditions =
      ConditionsFor(state.clipText, folderEntry, state.caseMode);
  if (!conditions) return;

  using engine::PlaceKind;
  PlaceKind kind = entry == 0 ? PlaceKind::Tree : entry == 2 ? PlaceKind::File : PlaceKind::Folder;
  if (kind != PlaceKind::File) {
    // The folder as the folder list reads it back; one that can't be listed is searched
    // as given, which finds nothing.
    chooser::DirList dir;
    if (dir.SetPath(place)) place = dir.Path();
    if (place.back() != u'\\') place.push_back(u'\\');
  }
  state.searchText = state.clipText;
  // The chooser or open dialog has gone, and the keyboard with it: the results take it.
  if (entry <= 2) results_.TakeKeyboard();
  last_ = LastRun{kind, place, folderEntry, state.caseMode, entry == 3 ? Text(u"最近使ったファイル") : place};
  // The mask is the folder chooser's: the recent-documents folder is searched whole.
  StartScan(kind, place, state.searchText, *conditions, folderEntry);
}

std::optional<conditions::SearchConditions> SearchCommands::ConditionsFor(const Text& text, bool folderEntry,
                                                                          std::int16_t& caseMode) {
  // Read once, as the run starts: what the chooser stored at its OK, the settings and the
  // results window's menu, for every kind of search alike; but the case, which a folder
  // search takes from the store into the main window's CaseMode and the other searches
  // from there (before any folder search, regardless of case).
  conditions::SearchConditions conditions = conditions::ReadConditions(store_);
  if (folderEntry) caseMode = static_cast<std::int16_t>(conditions.options.caseMode);
  else conditions.options.caseMode = caseMode;
  if (const Text problem = conditions::PatternProblem(text, conditions); !problem.empty()) {
    choosing_ = true;  // no search starts under the box
    ShowProgramMessage(results_.hwnd(), problem);
    choosing_ = false;
    return std::nullopt;
  }
  return conditions;
}

void SearchCommands::Rerun(Text text) {
  if (choosing_ || results_.HasOwnBoxUp() || !last_ || text.empty()) return;
  StopRunning();
  abort_ = 0;  // lowered for this run
  results_.ClearList();
  results_.Show();
  const std::optional<conditions::SearchConditions> conditions =
      ConditionsFor(text, last_->folderEntry, last_->caseMode);
  if (!conditions) return;
  StartScan(last_->kind, last_->place, std::move(text), *conditions, last_->folderEntry);
}

void SearchCommands::StartScan(engine::PlaceKind kind, Text place, Text text,
                               const conditions::SearchConditions& conditions, bool withMask) {
  StopRunning();  // a thread is never assigned over a running one
  // The length of a hit that comes without its own: case folding maps unit to unit, so
  // such a hit is as long as the search text (one found with width and kana as one has its
  // own length in the line).
  results_.SetHitLength(text.size());
  listFull_ = false;
  runText_ = text;
  results_.RunStarted();
  results_.ShowSearch(text, last_ ? TextView(last_->placeName) : TextView(place),
                      conditions::AddSearchText(store_, text));
  results_.SetUnreadable({}, 0);
  results_.SetStatus(results::RunningStatus({}, {}));
  runOptions_ = conditions.options;
  runMasked_ = withMask && !conditions.mask.empty();
  runStart_ = std::chrono::steady_clock::now();
  auto channel = std::make_shared<Channel>();
  channel->window = hwnd();
  // A raised flag that no run lowered (entry 3 after the stop button) stops this one too.
  if (abort_.load() == engine::kAbort) channel->stop = engine::kAbort;
  channel_ = channel;
  engine::SearchRequest request;
  request.kind = kind;
  request.path = std::move(place);
  request.searchText = std::move(text);
  request.options = conditions.options;
  if (withMask) request.mask = conditions.Mask();
  SetTimer(hwnd(), kTitleTimer, kTitleIntervalMs, nullptr);
  WPARAM runId = ++runCount_;
  // The worker uses only what the channel holds: it outlives this object's interest in it.
  auto scan = [channel, request = std::move(request)]() mutable {
    engine::SearchRun run(std::move(request), channel->stop);
    engine::SearchSink sink;
    sink.scanning = [&](const Text& path) {
      std::lock_guard<Mutex> hold(channel->lock);
      channel->scanning = path;
      channel->titleDirty = true;
      ++channel->files;
    };
    Text lastHitPath;  // a file's hits come one batch after another
    sink.hits = [&](const Text& path, engine::HitBatch& hits) {
      std::unique_lock<Mutex> hold(channel->lock);
      // Back pressure: a slow list makes the scan wait instead of piling up hits.
      channel->drained.wait(hold, [&] {
        return channel->pendingBytes < kMaxPendingBytes || channel->stop.load() == engine::kAbort;
      });
      if (!hits.empty() && lastHitPath != path) {
        lastHitPath = path;
        ++channel->filesWithHits;
      }
      channel->pendingBytes += hits.Bytes();
      channel->pending.push_back({path, std::move(hits)});
      if (!channel->drainPosted) {
        channel->drainPosted = true;
        PostMessageW(channel->window, kDrainMessage, 0, 0);
      }
    };
    sink.limitedLines = [channel](std::uint64_t lines) { channel->limitedLines = lines; };
    sink.unreadable = [&](const Text& path) {
      std::lock_guard<Mutex> hold(channel->lock);
      if (channel->unreadable.size() < results::kUnreadableKept) channel->unreadable.push_back(path);
      ++channel->unreadableCount;
    };
    return run.Run(sink);
  };
  auto work = [channel, runId, scan = std::move(scan)]() mutable {
    engine::RunEnd end = engine::RunEnd::Failed;
    try {
      end = scan();
    } catch (...) {  // no memory for the run itself
    }
    channel->end = static_cast<int>(end);
    PostMessageW(channel->window, kEndMessage, runId, static_cast<LPARAM>(end));
  };
  try {
    worker_ = engine::StartThread(std::move(work));
  } catch (...) {  // no thread for the scan: the run ends, failed
    Finish(engine::RunEnd::Failed);
  }
}

void SearchCommands::Drain() {
  if (!channel_) return;
  // The stop button raises the program-wide flag; it is this run's to follow.
  if (abort_.load() == engine::kAbort && channel_->stop.load() != engine::kAbort) channel_->Stop();
  std::vector<Channel::FileHits> batch;
  Text title, scanning;
  // The status line changes as often as the title may.
  const bool statusDue = GetTickCount() - lastStatusTick_ >= kTitleIntervalMs;
  {
    std::lock_guard<Mutex> hold(channel_->lock);
    batch.swap(channel_->pending);
    channel_->pendingBytes = 0;
    channel_->drainPosted = false;
    // The title changes at most once per interval, however fast the hits come.
    bool due = GetTickCount() - lastTitleTick_ >= kTitleIntervalMs;
    if (due && channel_->titleDirty) {
      lastTitleTick_ = GetTickCount();
      title = channel_->scanning + u"内検索中";
      channel_->titleDirty = false;
    }
    if (statusDue) scanning = channel_->scanning;
  }
  channel_->drained.notify_all();
  for (const auto& file : batch) {
    // A full list ends the run: what it has listed stays.
    if (!results_.AppendHits(file.path, file.hits) && !listFull_) {
      listFull_ = true;
      channel_->Stop();
    }
  }
  // A new count costs the window a scroll bar's update: it is shown at most once per
  // interval (the title timer drains again meanwhile), and at the end of the run. A drain
  // that brought no new entry leaves the interval to the next one that does.
  if (GetTickCount() - lastCountTick_ >= kCountIntervalMs && results_.ShowCount()) {
    lastCountTick_ = GetTickCount();
    if (progress) progress(results_.EntryCount());
  }
  if (!title.empty() && abort_.load() != engine::kAbort) results_.SetTitle(title);
  if (statusDue && abort_.load() != engine::kAbort) {
    lastStatusTick_ = GetTickCount();
    results_.SetStatus(results::RunningStatus(Figures(), scanning));
  }
}

results::RunFigures SearchCommands::Figures() {
  results::RunFigures figures;
  figures.entries = results_.EntryCount();
  if (!channel_) return figures;
  std::lock_guard<Mutex> hold(channel_->lock);
  figures.files = channel_->files;
  figures.filesWithHits = channel_->filesWithHits;
  figures.unreadable = channel_->unreadableCount;
  return figures;
}

void SearchCommands::Finish(engine::RunEnd end) {
  if (worker_.joinable()) worker_.join();  // it has posted its end: the join is short
  Drain();
  KillTimer(hwnd(), kTitleTimer);
  const std::uint64_t limited = channel_ ? channel_->limitedLines.load() : 0;
  const results::RunFigures figures = Figures();
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - runStart_);
  const results::RunOutcome outcome = end == engine::RunEnd::Failed ? results::RunOutcome::Failed
                                      : end == engine::RunEnd::Stopped || listFull_ ? results::RunOutcome::Stopped
                                                                                    : results::RunOutcome::Finished;
  results_.SetStatus(results::EndStatus(figures, static_cast<std::uint64_t>(elapsed.count()), outcome, runOptions_, runMasked_));
  if (channel_) {
    std::lock_guard<Mutex> hold(channel_->lock);
    results_.SetUnreadable(std::move(channel_->unreadable), channel_->unreadableCount);
  }
  channel_.reset();
  results_.ShowCount();
  results_.RunEnded();  // in the order chosen now that it is whole
  results_.SetTitle(results::kResultsTitle);
  if (progress) progress(std::nullopt);
  if (std::exchange(listFull_, false)) {
    results_.ShowListFull();
  } else if (end == engine::RunEnd::Failed) {
    results_.ShowIncomplete();
  } else if (end == engine::RunEnd::Finished && results_.EntryCount() == 0 && nothingFound) {
    nothingFound(runText_);
  }
  if (limited && end != engine::RunEnd::Failed) results_.ShowLimitedLines(limited);
}

LRESULT SearchCommands::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kDrainMessage:
      Drain();
      return 0;
    case WM_TIMER:
      if (wp == kTitleTimer) Drain();
      // A modal loop that ends as its box is closed from another thread drops the message
      // it has just taken: a run whose end was posted and never came ends here.
      if (wp == kTitleTimer && channel_ && channel_->end.load() >= 0 && worker_.joinable())
        Finish(static_cast<engine::RunEnd>(channel_->end.load()));
      return 0;
    case kEndMessage: {
      // The end of an earlier, stopped run only lets its thread go.
      for (auto it = retired_.begin(); it != retired_.end(); ++it) {
        if (it->runId != wp) continue;
        it->thread.join();
        retired_.erase(it);
        return 0;
      }
      if (wp == runCount_ && worker_.joinable()) Finish(static_cast<engine::RunEnd>(lp));
      return 0;
    }
  }
  return WindowBase::OnMessage(msg, wp, lp);
}

}  // namespace pd::search
