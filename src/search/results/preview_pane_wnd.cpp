#include "search/results/preview_pane_wnd.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

#include "common/strings.h"
#include "common/sync.h"
#include "common/wide_win.h"
#include "search/engine/file_system.h"
#include "search/results/hit_row_win.h"

namespace pd::search::results {

namespace {

constexpr wchar_t kClassName[] = L"Pindrake.PreviewPane";
constexpr UINT kReadMessage = WM_APP + 41;  // the worker has a result
constexpr int kPadTwips = 60;
constexpr std::size_t kWidthUnits = 400;  // what a line shows at most
constexpr TextView kNothingFocused = u"一覧の項目を選ぶと、その行の前後がここに表示されます。";

}  // namespace

// Between the window's thread and the worker: the newest request, the newest result.
struct PreviewPane::Shared {
  Mutex lock;
  ConditionVariable wake;
  Opener open;
  HWND pane = nullptr;
  bool quit = false;
  bool pending = false;  // a request the worker has not taken
  std::uint64_t serial = 0;
  Text path;
  Text expected;
  PreviewRequest request;
  std::uint64_t doneSerial = 0;
  Preview done;
  std::size_t dropped = 0;  // reads the worker let go, a newer one asked for meanwhile

  void Work() {
    for (;;) {
      std::unique_lock<Mutex> hold(lock);
      wake.wait(hold, [&] { return quit || pending; });
      if (quit) return;
      pending = false;
      const std::uint64_t mine = serial;
      const Text file = path;
      const Text line = expected;
      PreviewRequest rq = request;
      const Opener opener = open;
      hold.unlock();
      rq.expected = line;
      Preview p;
      try {
        std::unique_ptr<engine::ByteSource> source = opener(file);
        if (source) p = ReadPreview(*source, rq);
      } catch (...) {  // no memory for the lines: told as unreadable
        p = Preview{};
      }
      hold.lock();
      if (quit) return;
      if (pending) {  // asked for another meanwhile: this one is never shown
        ++dropped;
        continue;
      }
      done = std::move(p);
      doneSerial = mine;
      PostMessageW(pane, kReadMessage, 0, 0);
    }
  }
};

PreviewPane::PreviewPane(Opener open) : shared_(std::make_shared<Shared>()) {
  shared_->open = open ? std::move(open) : Opener([](const Text& path) {
    return engine::SystemFileSystem().Open(path);
  });
}

void PreviewPane::SetOpener(Opener open) {
  if (!open) return;
  std::lock_guard<Mutex> hold(shared_->lock);
  shared_->open = std::move(open);
}

std::size_t PreviewPane::Dropped() const {
  std::lock_guard<Mutex> hold(shared_->lock);
  return dropped_ + shared_->dropped;
}

RECT PreviewPane::RowRect(std::size_t row) const {
  RECT client{};
  if (hwnd()) GetClientRect(hwnd(), &client);
  const int lh = LineHeight();
  const int top = lh + 4 + static_cast<int>(row) * lh;
  return {client.left, top, client.right, top + lh};
}

PreviewPane::~PreviewPane() {
  {
    std::lock_guard<Mutex> hold(shared_->lock);
    shared_->quit = true;
  }
  shared_->wake.notify_all();
  if (worker_.joinable()) worker_.join();
}

bool PreviewPane::Make(HWND parent) {
  if (hwnd()) return true;
  ClassSpec cls{kClassName};
  cls.background = nullptr;  // every pixel is painted
  if (!Create(cls, L"", WS_CHILD | WS_CLIPSIBLINGS, WS_EX_CLIENTEDGE, 0, 0, 0, 0, parent))
    return false;
  {
    std::lock_guard<Mutex> hold(shared_->lock);
    shared_->pane = hwnd();
  }
  if (!worker_.joinable()) {
    try {
      worker_ = std::thread([s = shared_] { s->Work(); });
    } catch (...) {  // no thread: the pane tells that it can't read
    }
  }
  message_ = Text(kNothingFocused);
  return true;
}

int PreviewPane::LineHeight() const {
  if (lineHeight_) return lineHeight_;
  HDC dc = GetDC(hwnd());
  if (!dc) return 16;
  HGDIOBJ old = SelectObject(dc, TextFont());
  TEXTMETRICW m{};
  GetTextMetricsW(dc, &m);
  SelectObject(dc, old);
  ReleaseDC(hwnd(), dc);
  lineHeight_ = std::max<int>(m.tmHeight + m.tmExternalLeading + 2, 8);
  return lineHeight_;
}

int PreviewPane::HeightIn(int height) const {
  return std::max(0, std::min(Twips(kHeightTwips), height / 2));
}

void PreviewPane::Place(int x, int y, int width, int height) {
  if (!hwnd()) return;
  MoveWindow(hwnd(), x, y, width, height, TRUE);
}

void PreviewPane::UseFont(HFONT font) {
  font_ = font;
  lineHeight_ = 0;
  if (hwnd()) InvalidateRect(hwnd(), nullptr, FALSE);
}

HFONT PreviewPane::TextFont() const {
  return font_ ? font_ : const_cast<PreviewPane*>(this)->Font();
}

std::size_t PreviewPane::Rows() const {
  if (!hwnd()) return 1;
  RECT client{};
  GetClientRect(hwnd(), &client);
  const int lh = LineHeight();
  const int body = static_cast<int>(client.bottom) - (lh + 4);
  return static_cast<std::size_t>(std::max(1, body / lh));
}

void PreviewPane::ShowEntry(Entry entry) {
  entry_ = std::move(entry);
  hasEntry_ = true;
  Ask();
}

void PreviewPane::Ask() {
  if (!hasEntry_ || !hwnd()) return;
  askedRows_ = Rows();
  PreviewRequest rq;
  rq.lineByte = entry_.place.lineByte;
  rq.line = entry_.place.line;
  rq.encoding = entry_.place.encoding;
  rq.rows = askedRows_;
  rq.column = entry_.column;
  rq.hitUnits = entry_.hitUnits;
  rq.widthUnits = kWidthUnits;
  ++asked_;
  if (!worker_.joinable()) {  // no worker: nothing can be read
    shown_ = Preview{};
    painted_ = asked_;
    message_ = PreviewMessage(shown_.status);
    InvalidateRect(hwnd(), nullptr, FALSE);
    return;
  }
  {
    std::lock_guard<Mutex> hold(shared_->lock);
    shared_->pending = true;
    shared_->serial = asked_;
    shared_->path = Text(entry_.place.path);
    shared_->expected = entry_.lineText;
    shared_->request = rq;
  }
  shared_->wake.notify_one();
}

void PreviewPane::Take() {
  Preview got;
  std::uint64_t serial = 0;
  {
    std::lock_guard<Mutex> hold(shared_->lock);
    // Taken once: the worker may have posted twice before the first post came (a newer
    // read done meanwhile), and the second post must not take the emptied result again.
    serial = std::exchange(shared_->doneSerial, 0);
    got = std::move(shared_->done);
    shared_->done = Preview{};
  }
  if (serial != asked_) {  // an older request's, come late
    if (serial) ++dropped_;
    return;
  }
  painted_ = asked_;
  shown_ = std::move(got);
  shownHits_ = entry_.hits;
  header_ = PreviewHeader(entry_.place.path, EncodingName(entry_.place.encoding, shown_.marked),
                          entry_.place.endEntry - entry_.place.firstEntry);
  message_ = PreviewMessage(shown_.status);
  InvalidateRect(hwnd(), nullptr, FALSE);
}

void PreviewPane::Clear() {
  ++asked_;
  painted_ = asked_;
  hasEntry_ = false;
  entry_ = Entry{};
  shown_ = Preview{};
  shownHits_.clear();
  header_.clear();
  message_ = Text(kNothingFocused);
  if (hwnd()) InvalidateRect(hwnd(), nullptr, FALSE);
}

std::vector<TextRange> PreviewPane::Marks(std::size_t row) const {
  if (row >= shown_.lines.size()) return {};
  return PreviewMarks(shown_.lines[row], shownHits_);
}

void PreviewPane::Paint(HDC dc, const RECT& client) {
  HGDIOBJ oldFont = SelectObject(dc, TextFont());
  const int lh = LineHeight();
  const int pad = Twips(kPadTwips);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  RECT header{client.left, client.top, client.right, client.top + lh + 4};
  FillRect(dc, &header, GetSysColorBrush(COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  RECT headerText{header.left + pad, header.top, header.right - pad, header.bottom};
  std::wstring h = ToWide(header_);
  DrawTextW(dc, h.c_str(), static_cast<int>(h.size()), &headerText,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS);
  RECT body{client.left, header.bottom, client.right, client.bottom};
  FillRect(dc, &body, GetSysColorBrush(COLOR_WINDOW));
  if (!message_.empty() || shown_.status != Preview::Status::Shown) {
    RECT m{body.left + pad, body.top + pad, body.right - pad, body.bottom};
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    std::wstring w = ToWide(message_);
    DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &m, DT_WORDBREAK | DT_NOPREFIX);
  } else {
    // The gutter is as wide as the last number shown.
    const Text widest = DecimalText(shown_.lines.empty() ? 0 : shown_.lines.back().number);
    const int gutter = TextWidth(dc, widest) + 2 * pad;
    for (std::size_t r = 0; r < shown_.lines.size(); ++r) {
      const PreviewLine& line = shown_.lines[r];
      const int top = RowRect(r).top;
      if (top >= body.bottom) break;
      RECT g{body.left, top, body.left + gutter, top + lh};
      FillRect(dc, &g, GetSysColorBrush(COLOR_BTNFACE));
      RECT num{g.left, g.top, g.right - pad, g.bottom};
      SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      std::wstring n = ToWide(DecimalText(line.number));
      DrawTextW(dc, n.c_str(), static_cast<int>(n.size()), &num,
                DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
      // A tab is drawn as one blank, so the marks keep their units.
      Text text = line.text;
      std::replace(text.begin(), text.end(), u'\t', u' ');
      RowColours colours = RowColoursFor(false, false);
      if (r == shown_.hitRow) colours.back = GetSysColor(COLOR_INFOBK);
      RECT row{g.right, top, body.right, top + lh};
      DrawHitRow(dc, row, g.right + pad, text, PreviewMarks(line, shownHits_), colours);
    }
  }
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

LRESULT PreviewPane::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kReadMessage:
      Take();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(TextFont());
    case WM_PRINTCLIENT: {
      RECT client{};
      GetClientRect(hwnd(), &client);
      Paint(reinterpret_cast<HDC>(wp), client);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd(), &ps);
      if (dc) {
        RECT client{};
        GetClientRect(hwnd(), &client);
        Paint(dc, client);
      }
      EndPaint(hwnd(), &ps);
      return 0;
    }
    case WM_SIZE:
      // More or fewer rows: the lines are read again for them.
      if (hasEntry_ && Rows() != askedRows_) Ask();
      InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
  }
  return WindowBase::OnMessage(msg, wp, lp);
}

void PreviewPane::OnDestroyed() {
  {
    std::lock_guard<Mutex> hold(shared_->lock);
    shared_->pane = nullptr;
  }
  hasEntry_ = false;
  shown_ = Preview{};
  lineHeight_ = 0;
}

}  // namespace pd::search::results
