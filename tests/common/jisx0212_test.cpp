#include "common/jisx0212.h"

#include <gtest/gtest.h>

#include <climits>

namespace pd {
namespace {

TEST(Jisx0212, DecodesPositionsAsEucJpDoes) {
  // The EUC-JP bytes after 8F, and what Python's euc_jp codec decodes them to.
  struct Case {
    const char* name;
    unsigned char first, second;
    char16_t unit;
  };
  const Case cases[] = {
      {"breve, first symbol", 0xA2, 0xAF, u'\u02D8'},
      // The codec gives U+007E; no three bytes may read as ASCII, so as iconv reads it.
      {"tilde", 0xA2, 0xB7, u'\uFF5E'},
      {"broken bar", 0xA2, 0xC3, u'\u00A6'},
      {"Greek alpha with tonos", 0xA6, 0xE1, u'\u0386'},
      {"Cyrillic dje", 0xA7, 0xC2, u'\u0402'},
      {"D with stroke", 0xA9, 0xA2, u'\u0110'},
      {"small a with acute", 0xAB, 0xA1, u'\u00E1'},
      {"first kanji", 0xB0, 0xA1, u'\u4E02'},
      {"a kanji mid-plane", 0xD0, 0xD2, u'\u794B'},
      {"last kanji", 0xED, 0xE3, u'\u9FA5'},
      {"after the last kanji", 0xED, 0xE4, 0},
      {"gap among the symbols", 0xA2, 0xCF, 0},
      {"row without characters", 0xA1, 0xA1, 0},
      {"last position", 0xFE, 0xFE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<unsigned>(codepage::Jisx0212Unit(c.first - 0xA0u, c.second - 0xA0u)),
              static_cast<unsigned>(c.unit));
  }
}

TEST(Jisx0212, RowsAndCellsOutOfRangeHaveNoCharacter) {
  // Row 16 is full: a cell past 94 must not run on into the next row's data.
  const unsigned cases[][2] = {{0, 1}, {1, 0}, {95, 1}, {16, 0},      {16, 95},
                               {0xB0, 0xA1}, {UINT_MAX, 1}, {16, UINT_MAX}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c[0] << ", cell " << c[1]);
    EXPECT_EQ(static_cast<unsigned>(codepage::Jisx0212Unit(c[0], c[1])), 0u);
  }
}

TEST(Jisx0212, MapsEveryCharacterOfTheStandard) {
  // JIS X 0212 has 6,067 characters (266 symbols and letters, 5,801 kanji); Python's
  // codec maps each of them.
  int mapped = 0;
  for (unsigned row = 1; row <= 94; ++row) {
    for (unsigned cell = 1; cell <= 94; ++cell) mapped += codepage::Jisx0212Unit(row, cell) != 0;
  }
  EXPECT_EQ(mapped, 6067);
}

}  // namespace
}  // namespace pd
