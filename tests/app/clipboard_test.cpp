#include "common/clipboard_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

#include "support/desktop_driver_win.h"

namespace pd {
namespace {

using namespace test;

// (Data without any NUL can't be put on the clipboard here: the system terminates text
// formats itself when they are set.)
TEST(Clipboard, ReadsUpToTheFirstNulWithinTheDataSize) {
  struct Case {
    const char* name;
    UINT format;
    std::string bytes;
    Text expected;
  };
  auto units = [](std::u16string_view t) {
    return std::string(reinterpret_cast<const char*>(t.data()), t.size() * 2);
  };
  const Case cases[] = {
      {"Unicode with NUL", CF_UNICODETEXT, units(std::u16string_view(u"abc\0", 4)), u"abc"},
      {"junk after the NUL", CF_UNICODETEXT, units(std::u16string_view(u"ab\0junk", 7)), u"ab"},
      {"outside the code page", CF_UNICODETEXT, units(std::u16string_view(u"\U0001F600é\0", 4)),
       u"\U0001F600é"},
      {"code page only", CF_TEXT, std::string("\x82\xA0z\0", 4), u"あz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetClipboardRaw(c.format, c.bytes.data(), c.bytes.size()));
    EXPECT_EQ(ReadClipboardText(ClipboardOwner()), c.expected);
  }
  ASSERT_TRUE(SetClipboardPictureOnly());
  EXPECT_EQ(ReadClipboardText(ClipboardOwner()), Text());
}

// Another window keeps the clipboard open for a while, as clipboard managers do.
class BusyClipboard {
 public:
  explicit BusyClipboard(DWORD ms) {
    thread_ = std::thread([this, ms] {
      HWND w = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                               nullptr);
      opened_ = OpenClipboard(w) != FALSE;
      held_ = true;
      Sleep(ms);
      if (opened_) CloseClipboard();
      DestroyWindow(w);
    });
    while (!held_) Sleep(5);
  }
  ~BusyClipboard() { thread_.join(); }
  bool opened() const { return opened_; }

 private:
  std::thread thread_;
  std::atomic<bool> held_{false};
  std::atomic<bool> opened_{false};
};

TEST(Clipboard, BusyClipboardGivesUpWithinAboutASecondAndTouchesNothing) {
  ASSERT_TRUE(SetClipboardUnicode(u"old"));
  {
    BusyClipboard busy(4000);
    ASSERT_TRUE(busy.opened());
    DWORD start = GetTickCount();
    EXPECT_EQ(ReadClipboardText(ClipboardOwner()), std::nullopt);
    EXPECT_FALSE(ReplaceClipboardText(ClipboardOwner(), u"new"));
    // Two bounded tries, both given up long before the holder lets go.
    EXPECT_LT(GetTickCount() - start, 3500u);
  }
  EXPECT_EQ(ClipboardUnicode(), Text(u"old"));
}

TEST(Clipboard, ReplaceWaitsOutAShortHold) {
  ASSERT_TRUE(SetClipboardUnicode(u"old"));
  {
    BusyClipboard busy(300);
    EXPECT_TRUE(ReplaceClipboardText(ClipboardOwner(), u"new"));
  }
  EXPECT_EQ(ClipboardUnicode(), Text(u"new"));
}

TEST(Clipboard, ATextThatCannotBeHadLeavesTheClipboardAsItWas) {
  ASSERT_TRUE(SetClipboardUnicode(u"old"));
  // A text far larger than any memory: its copy can't be made, so nothing may be emptied.
  const char16_t unit = u'x';
  TextView huge(&unit, (std::numeric_limits<std::size_t>::max)() / 8);
  EXPECT_FALSE(ReplaceClipboardText(ClipboardOwner(), huge));
  EXPECT_EQ(ClipboardUnicode(), Text(u"old"));
}

}  // namespace
}  // namespace pd
