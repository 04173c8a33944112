#include "common/jisx0212.h"

#include <cstdint>

namespace pd::codepage {
namespace {

#include "common/jisx0212_table.inc"

}  // namespace

char16_t Jisx0212Unit(unsigned row, unsigned cell) {
  if (row < 1 || row > 94 || cell < 1 || cell > 94) return 0;
  const unsigned index = kJisx0212RowIndex[row - 1];
  return index == 0 ? char16_t{0} : kJisx0212Rows[index - 1][cell - 1];
}

}  // namespace pd::codepage
