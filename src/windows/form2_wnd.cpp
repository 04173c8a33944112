#include "windows/form2_wnd.h"

#include <ole2.h>

#include <string>

#include "common/wide_win.h"
#include "windows/file_drop_target_win.h"

namespace pd {

namespace {

constexpr wchar_t kClassName[] = L"Pindrake.form2";
constexpr wchar_t kCaption[] = L"簡易エディタ";
constexpr int kWidthTwips = 4650;
constexpr int kHeightTwips = 3165;
// Text1 fills the client area (PlaceText1); it is made empty-sized.
constexpr TwipsRect kText1Place{0, 0, 0, 0};

// RegisterDragDrop needs OLE on the calling thread; it stays initialised with the thread.
bool EnsureOle() {
  thread_local const bool ready = SUCCEEDED(OleInitialize(nullptr));
  return ready;
}

}  // namespace

form2::~form2() { RevokeDrops(); }

bool form2::Create() {
  ClassSpec cls{kClassName};
  // Twips before the window exists: the system's DPI, which the window starts with.
  if (!WindowBase::Create(cls, kCaption, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                          WS_EX_TOOLWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, Twips(kWidthTwips),
                          Twips(kHeightTwips), owner_))
    return false;
  // Long lines wrap at the edge; no scroll bars.
  text1_ = AddControl(L"EDIT", L"", WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                      WS_EX_CLIENTEDGE, 0, kText1Place);
  if (!text1_) return false;
  SendMessageW(text1_, EM_SETLIMITTEXT, 0, 0);  // as much text as the box can hold
  PlaceText1();

  if (EnsureOle()) {
    auto* target = new FileDropTarget([this](const std::vector<Text>& paths) {
      for (const Text& path : paths) AppendAtEnd(path);
    });
    if (SUCCEEDED(RegisterDragDrop(text1_, target))) {
      dropTarget_ = target;
    } else {
      target->Release();
    }
  }
  return true;
}

void form2::Show() {
  if (!hwnd()) return;
  ShowWindow(hwnd(), SW_SHOW);
  SetForegroundWindow(hwnd());
  SetFocus(text1_);
}

IDropTarget* form2::DropTarget() const { return dropTarget_; }

void form2::PlaceText1() {
  if (!text1_) return;
  RECT client{};
  GetClientRect(hwnd(), &client);
  MoveWindow(text1_, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
}

void form2::AppendAtEnd(const Text& text) {
  if (!text1_ || text.empty()) return;
  // The caret and the selection stay where the user left them.
  DWORD start = 0, end = 0;
  SendMessageW(text1_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  int length = GetWindowTextLengthW(text1_);
  SendMessageW(text1_, EM_SETSEL, length, length);
  std::wstring wide = ToWide(text);
  SendMessageW(text1_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide.c_str()));
  SendMessageW(text1_, EM_SETSEL, start, end);
}

void form2::RevokeDrops() {
  if (!dropTarget_) return;
  if (text1_ && IsWindow(text1_)) RevokeDragDrop(text1_);
  dropTarget_->Detach();
  dropTarget_->Release();
  dropTarget_ = nullptr;
}

LRESULT form2::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      PlaceText1();
      return 0;
    case WM_SETFOCUS:
      if (text1_) SetFocus(text1_);
      return 0;
    case WM_DESTROY:
      RevokeDrops();  // while Text1 still exists
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd());  // the text goes with the window
      return 0;
    default:
      return WindowBase::OnMessage(msg, wp, lp);
  }
}

void form2::OnDestroyed() { text1_ = nullptr; }

void form2::OnDpiChanged() { PlaceText1(); }

}  // namespace pd
