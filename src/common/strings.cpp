#include "common/strings.h"

namespace pd {

void CutAtNul(Text& text) {
  std::size_t nul = text.find(u'\0');
  if (nul != Text::npos && nul > 0) text.resize(nul);
}

Text GroupedDecimalText(std::uint64_t n) {
  Text digits;
  int inGroup = 0;
  do {
    if (inGroup++ == 3) {
      digits.insert(digits.begin(), u',');
      inGroup = 1;
    }
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + n % 10));
    n /= 10;
  } while (n);
  return digits;
}

}  // namespace pd
