#pragma once
// The results window's preview pane: the lines around the focused entry's hit, read again
// from its file, with a header (the path, the encoding, the file's hits in the list), the
// line numbers in a gutter and every hit of the shown lines marked as the list marks them.
// The file is read on one worker thread of the pane's; the window never waits for it. The
// newest request wins: a read not done when another is asked for is dropped, and its result
// is never painted.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "common/text.h"
#include "common/window_base_wnd.h"
#include "search/engine/byte_source.h"
#include "search/results/preview_lines.h"
#include "search/results/result_list.h"

namespace pd::search::results {

class PreviewPane : public WindowBase {
 public:
  // How the worker opens a file (null: it can't be read). The platform's file system
  // unless one is given.
  using Opener = std::function<std::unique_ptr<engine::ByteSource>(const Text& path)>;
  explicit PreviewPane(Opener open = {});
  ~PreviewPane() override;
  // Another way to open files, for the reads asked for from now on.
  void SetOpener(Opener open);

  // Makes the pane as a child of `parent`, hidden.
  bool Make(HWND parent);
  void Place(int x, int y, int width, int height);
  // The font the pane writes in (the list's, which follows the window's DPI); the pane's own
  // until one is given.
  void UseFont(HFONT font);
  // The height the pane takes of a client area `height` pixels high: its own, up to half.
  static constexpr int kHeightTwips = 2400;
  int HeightIn(int height) const;

  // What is to be shown: an entry of the list, as its file place and its neighbours' hits.
  struct Entry {
    ResultList::FilePlace place;
    std::uint64_t column = 1;
    std::size_t hitUnits = 0;
    Text lineText;
    std::vector<ResultList::LineHit> hits;  // the file's hits on the lines around it
  };
  // Shows the entry once its lines are read.
  void ShowEntry(Entry entry);
  // Shows nothing (the list was cleared).
  void Clear();

  // What the pane shows, for the window's users and tests.
  const Preview& Shown() const { return shown_; }
  Text Header() const { return header_; }
  Text Message() const { return message_; }
  std::vector<TextRange> Marks(std::size_t row) const;
  // A read is under way whose result has not been shown.
  bool Reading() const { return asked_ != painted_; }
  // Reads whose result was dropped: a newer one was asked for before they were shown.
  std::size_t Dropped() const;
  // Where row `row` of the lines is drawn, in the pane's client pixels.
  RECT RowRect(std::size_t row) const;
  // How many lines fit below the header.
  std::size_t Rows() const;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnDestroyed() override;

 private:
  struct Shared;
  void Ask();
  void Take();
  void Paint(HDC dc, const RECT& client);
  int LineHeight() const;
  HFONT TextFont() const;

  std::shared_ptr<Shared> shared_;
  std::thread worker_;
  Entry entry_;             // the newest asked for
  bool hasEntry_ = false;
  std::uint64_t asked_ = 0, painted_ = 0;
  std::size_t dropped_ = 0;
  std::size_t askedRows_ = 0;
  Preview shown_;
  Text header_, message_;
  std::vector<ResultList::LineHit> shownHits_;
  mutable int lineHeight_ = 0;
  HFONT font_ = nullptr;  // not owned
};

}  // namespace pd::search::results
