#include <windows.h>

#include <gtest/gtest.h>

#include "common/codepage.h"

namespace pd {
namespace {

// Every Windows test runs with the Japanese system code page; the byte rules depend on it.
TEST(CodePageWin, SystemCodePageIsShiftJis) { ASSERT_EQ(GetACP(), 932u); }

TEST(CodePageWin, WidthsFollowTheShiftJisRule) {
  // One byte for ASCII and half-width katakana, two for every other character, whether
  // the code page has it or not. Code page 932 also maps a few single bytes 1:1.
  auto expected = [](char32_t c) {
    bool single = c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F) || c == 0x80 ||
                  (c >= 0xF8F0 && c <= 0xF8F3);
    return single ? 1 : 2;
  };
  int wrong = 0;
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    int w = codepage::CharByteWidth(Text(1, static_cast<char16_t>(c)));
    if (w != expected(c) && ++wrong <= 20)
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " has width " << w;
  }
  EXPECT_EQ(wrong, 0);
}

// The system converter gives the default character U+30FB for a Shift-JIS place without
// a character, as for the real "・"; only the strict conversion refuses the empty ones.
// Decode makes those one U+FFFD and leaves every other pair as the converter reads it.
TEST(CodePageWin, EmptyShiftJisPlacesAreTheOnesTheStrictConverterRefuses) {
  int empty = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead >= 0xA0 && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      wchar_t plain[2] = {}, strict[2] = {};
      ASSERT_EQ(MultiByteToWideChar(932, 0, pair, 2, plain, 2), 1);
      const bool refused = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, pair, 2, strict, 2) == 0;
      if (refused) {
        ++empty;
        ASSERT_EQ(plain[0], L'\u30FB') << std::hex << lead << " " << trail;
      }
      const std::string bytes{'x', pair[0], pair[1], 'a'};
      const Text want{u'x', refused ? u'\uFFFD' : static_cast<char16_t>(plain[0]), u'a'};
      ASSERT_EQ(codepage::Decode(bytes), want) << std::hex << lead << " " << trail;
    }
  }
  EXPECT_GT(empty, 0);
}

}  // namespace
}  // namespace pd
