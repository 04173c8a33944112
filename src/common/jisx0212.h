#pragma once
// JIS X 0212, the supplementary kanji and symbols that EUC-JP reaches through 8F: its
// third plane, bytes 8F A1-FE A1-FE. Every character of it lies in the BMP.

namespace pd::codepage {

// The UTF-16 unit of row `row` and cell `cell` (1..94 each: the second and third bytes
// minus 0xA0), as Python's euc_jp codec decodes them; 0 for a position without a
// character and for a row or cell out of range.
char16_t Jisx0212Unit(unsigned row, unsigned cell);

}  // namespace pd::codepage
