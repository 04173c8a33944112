#include "common/clipboard_win.h"

#include <cstring>
#include <limits>

#include "common/codepage.h"
#include "common/handle_win.h"

namespace pd {

namespace {

constexpr DWORD kOpenTimeoutMs = 1000;
constexpr DWORD kOpenRetryMs = 20;

class OpenClipboardScope {
 public:
  explicit OpenClipboardScope(HWND owner) {
    DWORD start = GetTickCount();
    while (!(open_ = OpenClipboard(owner) != FALSE) && GetTickCount() - start < kOpenTimeoutMs)
      Sleep(kOpenRetryMs);
  }
  ~OpenClipboardScope() {
    if (open_) CloseClipboard();
  }
  OpenClipboardScope(const OpenClipboardScope&) = delete;
  OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
  bool open() const { return open_; }

 private:
  bool open_ = false;
};

class GlobalLockScope {
 public:
  explicit GlobalLockScope(HGLOBAL mem) : mem_(mem), data_(mem ? GlobalLock(mem) : nullptr) {}
  ~GlobalLockScope() {
    if (data_) GlobalUnlock(mem_);
  }
  GlobalLockScope(const GlobalLockScope&) = delete;
  GlobalLockScope& operator=(const GlobalLockScope&) = delete;
  void* data() const { return data_; }
  SIZE_T size() const { return mem_ ? GlobalSize(mem_) : 0; }

 private:
  HGLOBAL mem_;
  void* data_;
};

// Which text format to read: the Unicode one, unless only the code-page one is offered.
UINT OfferedTextFormat() {
  if (IsClipboardFormatAvailable(CF_UNICODETEXT)) return CF_UNICODETEXT;
  if (IsClipboardFormatAvailable(CF_TEXT)) return CF_TEXT;
  return 0;
}

}  // namespace

std::optional<Text> ReadClipboardText(HWND owner) {
  OpenClipboardScope clipboard(owner);
  if (!clipboard.open()) return std::nullopt;
  UINT format = OfferedTextFormat();
  if (!format) return Text();
  GlobalLockScope lock(GetClipboardData(format));
  if (!lock.data()) return Text();
  if (format == CF_UNICODETEXT) {
    const auto* units = static_cast<const char16_t*>(lock.data());
    TextView all(units, lock.size() / sizeof(char16_t));
    return Text(all.substr(0, all.find(u'\0')));
  }
  const auto* bytes = static_cast<const char*>(lock.data());
  std::string_view all(bytes, lock.size());
  return codepage::Decode(all.substr(0, all.find('\0')));
}

bool ReplaceClipboardText(HWND owner, TextView text) {
  return ReplaceClipboardTextWith(owner, text.size(), [text](char16_t* into) {
    std::memcpy(into, text.data(), text.size() * sizeof(char16_t));
    return true;
  });
}

bool ReplaceClipboardTextWith(HWND owner, std::size_t units,
                              const std::function<bool(char16_t* into)>& write) {
  // The new text is ready before the clipboard is touched: a text that can't be had
  // leaves the clipboard as it was.
  if (units >= (std::numeric_limits<SIZE_T>::max)() / sizeof(char16_t)) return false;
  SIZE_T bytes = (units + 1) * sizeof(char16_t);
  UniqueHglobal mem(GlobalAlloc(GMEM_MOVEABLE, bytes));
  if (!mem) return false;
  {
    GlobalLockScope lock(mem.get());
    if (!lock.data()) return false;
    if (!write(static_cast<char16_t*>(lock.data()))) return false;
    static_cast<char16_t*>(lock.data())[units] = u'\0';
  }
  OpenClipboardScope clipboard(owner);
  if (!clipboard.open()) return false;
  if (!EmptyClipboard()) return false;
  if (!SetClipboardData(CF_UNICODETEXT, mem.get())) return false;
  mem.release();  // the clipboard owns it now
  return true;
}

}  // namespace pd
