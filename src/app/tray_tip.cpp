#include "app/tray_tip.h"

#include "app/command_menu.h"

namespace pd {

Text TrayTipFor(std::optional<std::size_t> entriesSoFar) {
  Text tip(kTrayTip);
  if (!entriesSoFar) return tip;
  Text digits;
  std::size_t n = *entriesSoFar;
  int inGroup = 0;
  do {
    if (inGroup++ == 3) {
      digits.insert(digits.begin(), u',');
      inGroup = 1;
    }
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + n % 10));
    n /= 10;
  } while (n);
  return tip + u" - 検索中 " + digits + u" 件";
}

Text NothingFoundNotice(TextView searchText) {
  Text notice = u"「";  // appended, not added: GCC 12 warns of a false overlap in operator+
  notice += MakeDisplayText(searchText);
  notice += u"」は見つかりませんでした";
  return notice;
}

}  // namespace pd
