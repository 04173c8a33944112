#pragma once
// What a window paints, read back: its client area painted by the window itself
// (WM_PRINTCLIENT) into a bitmap of the test program, for the tests of the marks.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "common/handle_win.h"

namespace pd::search::results {

// A window's client area painted by the window itself into a bitmap of this program.
class WindowPicture {
 public:
  explicit WindowPicture(HWND window) {
    GetClientRect(window, &client_);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = client_.right;
    info.bmiHeader.biHeight = -client_.bottom;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = UniqueDc(CreateCompatibleDC(nullptr));
    void* bits = nullptr;
    bitmap_ = UniqueGdiObject(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    pixels_ = static_cast<const std::uint32_t*>(bits);
    HGDIOBJ old = SelectObject(dc_.get(), bitmap_.get());
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_.get()),
                 PRF_CLIENT | PRF_ERASEBKGND);
    GdiFlush();
    SelectObject(dc_.get(), old);
  }
  bool Valid() const { return pixels_ != nullptr; }
  COLORREF At(int x, int y) const {
    std::uint32_t p = pixels_[y * client_.right + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // The columns of the row that hold a pixel of this colour: [first, last + 1); {0, 0} for none.
  std::pair<int, int> ColumnsWith(const RECT& row, COLORREF colour) const {
    int first = -1, last = -1;
    for (int x = std::max(0L, row.left); x < std::min(client_.right, row.right); ++x)
      for (int y = std::max(0L, row.top); y < std::min(client_.bottom, row.bottom); ++y)
        if (At(x, y) == colour) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    return first < 0 ? std::pair{0, 0} : std::pair{first, last + 1};
  }
  // How many pixels of the row are of this colour.
  int CountIn(const RECT& row, COLORREF colour) const {
    int n = 0;
    for (int y = std::max(0L, row.top); y < std::min(client_.bottom, row.bottom); ++y)
      for (int x = std::max(0L, row.left); x < std::min(client_.right, row.right); ++x) n += At(x, y) == colour;
    return n;
  }

 private:
  struct MemoryDc {
    using pointer = HDC;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer p) noexcept { DeleteDC(p); }
  };
  using UniqueDc = UniqueResource<MemoryDc>;
  RECT client_{};
  UniqueDc dc_;
  UniqueGdiObject bitmap_;
  const std::uint32_t* pixels_ = nullptr;
};

}  // namespace pd::search::results
