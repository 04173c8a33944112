#pragma once
// Small text rules the subsystems share: cutting at a NUL, numbers in digits.
#include <cstdint>
#include <string>

#include "common/text.h"

namespace pd {

// Cuts the text before its first NUL, unless that NUL is its very first character
// (then the text stays as it is, NUL included).
void CutAtNul(Text& text);

// The number in decimal digits, a minus before a negative one.
template <typename Integer>
Text DecimalText(Integer n) {
  const std::string digits = std::to_string(n);
  return Text(digits.begin(), digits.end());
}

// The number in decimal digits with a comma between groups of three: "12,345".
Text GroupedDecimalText(std::uint64_t n);

}  // namespace pd
