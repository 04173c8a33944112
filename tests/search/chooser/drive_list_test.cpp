/*
 * Checks the drive list against the drives the machine really has, with GetLogicalDrives as the
 * reference. The selection changes through SetDrive, which needs no window, or through a key press
 * in the combo box, and OnChange reports a different drive either way. Machines differ, so checks
 * that need a second drive or an absent letter are skipped where there is none.
 */
#include "search/chooser/drive_list_wnd.h"

#include <gtest/gtest.h>

#include "support/test_window_win.h"

namespace pd::search::chooser {
namespace {

// A drive letter that the system does not have, or 0.
char16_t MissingDrive() {
  DWORD mask = GetLogicalDrives();
  // Bit 0 of the mask is drive a, so the search starts at bit 25, drive z, and goes down.
  for (int i = 25; i >= 0; --i)
    if (!(mask & (1u << i))) return static_cast<char16_t>(u'a' + i);
  return 0;
}

TEST(DriveList, ShowsEveryDriveWithItsVolume) {
  test::HiddenWindow host;
  DriveList drives;
  ASSERT_TRUE(drives.Create(host.hwnd(), 100, RECT{0, 0, 150, 20}));
  HWND combo = drives.ComboBox();
  DWORD mask = GetLogicalDrives();
  int expected = 0;
  for (int i = 0; i < 26; ++i) expected += (mask >> i) & 1;
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), expected);
  for (int i = 0; i < expected; ++i) {
    const DriveEntry& d = drives.Drives()[static_cast<std::size_t>(i)];
    SCOPED_TRACE(std::string(1, static_cast<char>(d.letter)));
    // Relies on lower-case letters: c gives bit 2, while an upper-case C would give a negative
    // shift.
    EXPECT_TRUE(mask & (1u << (d.letter - u'a')));
    ASSERT_GE(d.caption.size(), 2u);
    EXPECT_EQ(d.caption.substr(0, 2), (Text{d.letter, u':'}));
    if (d.caption.size() > 2) {
      EXPECT_EQ(d.caption.substr(2, 2), u" [");
      EXPECT_EQ(d.caption.back(), u']');
    }
    LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
    // CB_GETLBTEXTLEN leaves out the terminating null that CB_GETLBTEXT writes, hence one extra
    // character, dropped again by the resize.
    std::wstring shown(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(shown.data()));
    shown.resize(static_cast<std::size_t>(length));
    EXPECT_EQ(ToText(shown), d.caption);
  }
}

TEST(DriveList, SettingTakesTheFirstLetter) {
  DriveList drives;
  ASSERT_TRUE(drives.SetDrive(u"C:\\anything\\at all"));
  // Compares only the first two characters, since the volume text after them depends on the
  // machine.
  EXPECT_EQ(drives.Drive().substr(0, 2), u"c:");
  int changes = 0;
  drives.OnChange = [&] { ++changes; };
  EXPECT_TRUE(drives.SetDrive(u"c"));
  EXPECT_TRUE(drives.SetDrive(u"C: [whatever]"));
  EXPECT_EQ(changes, 0) << "the same drive is no change";

  char16_t missing = MissingDrive();
  if (missing) {
    EXPECT_FALSE(drives.SetDrive(Text{missing, u':'}));
    EXPECT_EQ(drives.Drive().substr(0, 2), u"c:");
  }
  EXPECT_FALSE(drives.SetDrive(u""));
  EXPECT_EQ(changes, 0);

  // Comes last, so the checks above still run on a machine with a single drive.
  if (drives.Drives().size() < 2) GTEST_SKIP() << "only one drive: no other drive to change to";
  char16_t other = drives.Drives()[0].letter == u'c' ? drives.Drives()[1].letter
                                                     : drives.Drives()[0].letter;
  // Passes the letter in upper case, d as D, while the drive is still expected to read back in
  // lower case.
  EXPECT_TRUE(drives.SetDrive(Text{static_cast<char16_t>(other - u'a' + u'A')}));
  EXPECT_EQ(drives.Drive().substr(0, 2), (Text{other, u':'}));
  EXPECT_EQ(changes, 1);
}

TEST(DriveList, UserChoiceRaisesChange) {
  test::HiddenWindow host;
  DriveList drives;
  ASSERT_TRUE(drives.Create(host.hwnd(), 100, RECT{0, 0, 150, 20}));
  if (drives.Drives().size() < 2) GTEST_SKIP() << "only one drive: nothing else to choose";
  // Starts at entry 0 so that one step down lands on entry 1. OnChange is set afterwards, which
  // keeps this call out of seen.
  ASSERT_TRUE(drives.SetDrive(Text{drives.Drives()[0].letter}));
  std::vector<Text> seen;
  drives.OnChange = [&] { seen.push_back(drives.Drive()); };
  // The down arrow in the closed list picks the next drive, as a user's key press would.
  SendMessageW(drives.ComboBox(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(seen, (std::vector<Text>{drives.Drives()[1].caption}));
  EXPECT_EQ(SendMessageW(drives.ComboBox(), CB_GETCURSEL, 0, 0), 1);
}

}  // namespace
}  // namespace pd::search::chooser
