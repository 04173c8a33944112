/*
 * Builds a modeless about box from child controls and paints the rest of its design itself. Create
 * makes the window hidden, adds the controls, fits the bitmap and lets Load fill in the caption,
 * version and title; Show then only reveals what is there. Sizes are kept in twips or in pixels at
 * 96 DPI and converted when used, so painting follows the window's current DPI. Closing destroys
 * the window, and OnDestroyed then drops the control handles and the bitmap.
 */
#include "windows/frm_about_wnd.h"

#include <string>

#include "common/dialogs_win.h"
#include "common/wide_win.h"
#include "common/resource_ids.h"
#include "windows/about_texts.h"

namespace pd {

namespace {

constexpr wchar_t kClassName[] = L"Pindrake.frmAbout";
constexpr int kIdSysInfo = 101;
constexpr int kIdTitle = 102, kIdVersion = 103, kIdDescription = 104, kIdPicture = 105;

// The design, in twips from the client area's top-left corner.
constexpr int kClientWidth = 6345, kClientHeight = 3735;
constexpr int kClientLeftOnScreen = 2340, kClientTopOnScreen = 1935;
constexpr int kPictureWidthPx = 60, kPictureHeightPx = 163;  // at 96 dots per inch

// The last entry of kFrame starts 15 twips further in and is 30 smaller each way, which puts black
// one pixel inside the grey at 96 DPI.
struct Outline {
  int left, top, width, height;
  COLORREF colour;
};
// Three outlines frame the description; the later is drawn over the earlier.
constexpr Outline kFrame[] = {
    {1305, 1425, 4935, 1215, RGB(255, 255, 255)},
    {1305, 1425, 4935, 1215, RGB(224, 224, 224)},
    {1320, 1440, 4905, 1185, RGB(0, 0, 0)},
};

// A horizontal line. Its place is in twips but its thickness in pixels at 96 DPI, which Paint
// scales separately.
struct Rule {
  int left, top, right, thicknessPx;
  COLORREF colour;
};
// A grey line and a white one just below: an etched rule across the box.
constexpr Rule kRule[] = {
    {210, 2685, 6307, 1, RGB(128, 128, 128)},
    {225, 2700, 6307, 2, RGB(255, 255, 255)},
};

void SetText(HWND control, const Text& text) { SetWindowTextW(control, ToWide(text).c_str()); }

}  // namespace

frmAbout::frmAbout(HWND owner, ProgramLauncher launch)
    : owner_(owner), launch_(std::move(launch)) {}

frmAbout::~frmAbout() = default;

bool frmAbout::Create() {
  ClassSpec cls{kClassName};
  // WS_CLIPCHILDREN keeps Paint from drawing over the labels, picture and buttons.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME;
  // Placed by its client area; the frame comes around it. Twips before the window exists
  // are at the system's DPI, which it starts with.
  RECT frame{Twips(kClientLeftOnScreen), Twips(kClientTopOnScreen),
             Twips(kClientLeftOnScreen + kClientWidth), Twips(kClientTopOnScreen + kClientHeight)};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  if (!WindowBase::Create(cls, L"", style, exStyle, frame.left, frame.top,
                          frame.right - frame.left, frame.bottom - frame.top, owner_))
    return false;
  // 960 twips are 64 pixels at 96 DPI: 60 for the picture and 2 on each side for the sunken edge.
  picIcon_ =
      AddControl(L"STATIC", L"", SS_BITMAP, WS_EX_CLIENTEDGE, kIdPicture, {240, 0, 960, 2505});
  FitPicture();
  lblTitle_ =
      AddControl(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 0, kIdTitle, {1410, 240, 3885, 480});
  // The text is a placeholder until Load sets the version.
  lblVersion_ =
      AddControl(L"STATIC", L"00", SS_LEFT | SS_NOPREFIX, 0, kIdVersion, {1410, 720, 3885, 225});
  lblDescription_ = AddControl(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 0, kIdDescription,
                               {1440, 1560, 4485, 930});
  cmdOK_ = AddControl(L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, IDOK,
                      {4260, 2865, 1950, 345});
  cmdSysInfo_ = AddControl(L"BUTTON", L"ｼｽﾃﾑ情報(&S)...", BS_PUSHBUTTON | WS_TABSTOP, 0,
                           kIdSysInfo, {4260, 3315, 1950, 345});
  // Only the two buttons decide success; a label or picture box that could not be made does not.
  if (!cmdOK_ || !cmdSysInfo_) return false;
  SetText(lblDescription_, AboutDescription());
  UseDialogKeys();  // Enter and Esc close it, Alt+S starts the tool
  Load();
  return true;
}

void frmAbout::FitPicture() {
  if (!picIcon_) return;
  // The picture at the window's DPI; the old one goes once the box holds the new one.
  UniqueGdiObject picture(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_ABOUT_PICTURE),
                                     IMAGE_BITMAP, MulDiv(kPictureWidthPx, Dpi(), 96),
                                     MulDiv(kPictureHeightPx, Dpi(), 96), LR_CREATEDIBSECTION));
  // When loading fails, the box keeps the picture it had.
  if (!picture) return;
  SendMessageW(picIcon_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture.get()));
  picture_ = std::move(picture);
  // The box takes its picture's size inside its border.
  BITMAP info{};
  GetObjectW(picture_.get(), sizeof info, &info);
  RECT outer{}, inner{};
  GetWindowRect(picIcon_, &outer);
  GetClientRect(picIcon_, &inner);
  // A client rectangle starts at 0, so its right edge is its width, and the difference is both
  // borders together: 64 - 60 = 4.
  int borderX = (outer.right - outer.left) - inner.right;
  int borderY = (outer.bottom - outer.top) - inner.bottom;
  SetWindowPos(picIcon_, nullptr, 0, 0, info.bmWidth + borderX, info.bmHeight + borderY,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The bitmap has a fixed pixel size, so it is loaded again: at 144 DPI it becomes 90 by 245, as
// MulDiv rounds 244.5 up.
void frmAbout::OnDpiChanged() { FitPicture(); }

void frmAbout::Load() {
  SetWindowTextW(hwnd(), ToWide(AboutCaption(AsText(kProgramTitle))).c_str());
  SetText(lblVersion_, AboutVersionLabel(ThisProgramVersion()));
  SetText(lblTitle_, AboutTitleLabel(AsText(kProgramTitle)));
}

void frmAbout::Show() {
  if (!hwnd()) return;
  ShowWindow(hwnd(), SW_SHOW);
  SetForegroundWindow(hwnd());
  SetFocus(cmdOK_);
}

void frmAbout::Paint(HDC dc) {
  // With the null brush, Rectangle draws only the outline and leaves the inside as it was.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (const Outline& o : kFrame) {
    UniqueGdiObject pen(CreatePen(PS_SOLID, 1, o.colour));
    HGDIOBJ oldPen = SelectObject(dc, pen.get());
    Rectangle(dc, Twips(o.left), Twips(o.top), Twips(o.left + o.width), Twips(o.top + o.height));
    // The pen must be out of the device context before its owner deletes it at the end of the
    // pass.
    SelectObject(dc, oldPen);
  }
  SelectObject(dc, oldBrush);
  for (const Rule& r : kRule) {
    UniqueGdiObject brush(CreateSolidBrush(r.colour));
    int thickness = MulDiv(r.thicknessPx, Dpi(), 96);
    // At least one pixel, so that a line can't vanish at a low DPI.
    RECT line{Twips(r.left), Twips(r.top), Twips(r.right), Twips(r.top) + (thickness > 0 ? thickness : 1)};
    FillRect(dc, &line, static_cast<HBRUSH>(brush.get()));
  }
}

LRESULT frmAbout::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd(), &ps);
      Paint(dc);
      // BeginPaint and EndPaint mark the area as painted; without them WM_PAINT would keep coming.
      EndPaint(hwnd(), &ps);
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wp);
      HWND control = reinterpret_cast<HWND>(lp);
      if (control == picIcon_) {
        SetBkColor(dc, RGB(255, 255, 255));
        // Stock and system colour brushes belong to the system, so nothing here has to free them.
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
      }
      if (control == lblTitle_) SetTextColor(dc, RGB(0, 0, 0));
      else SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    // The dialog keys ask this to learn which button Enter presses.
    case DM_GETDEFID:
      return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
        case IDCANCEL:  // cmdOK is the cancel button too
          DestroyWindow(hwnd());
          return 0;
        case kIdSysInfo:
          StartSysInfo(hwnd(), launch_);
          return 0;
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd());
      return 0;
    default:
      return WindowBase::OnMessage(msg, wp, lp);
  }
}

void frmAbout::OnDestroyed() {
  // Child windows go with their parent, so these handles are dead by now. The bitmap is freed here
  // because a static control does not own an image set by STM_SETIMAGE.
  lblTitle_ = lblVersion_ = lblDescription_ = picIcon_ = cmdOK_ = cmdSysInfo_ = nullptr;
  picture_.reset();
}

}  // namespace pd
