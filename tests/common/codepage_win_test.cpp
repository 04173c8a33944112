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

}  // namespace
}  // namespace pd
