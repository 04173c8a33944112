#include "app/tray_tip.h"

#include "app/command_menu.h"
#include "common/strings.h"

namespace pd {

Text TrayTipFor(std::optional<std::size_t> entriesSoFar) {
  Text tip(kTrayTip);
  if (!entriesSoFar) return tip;
  return tip + u" - 検索中 " + GroupedDecimalText(*entriesSoFar) + u" 件";
}

Text NothingFoundNotice(TextView searchText) {
  Text notice = u"「";  // appended, not added: GCC 12 warns of a false overlap in operator+
  notice += MakeDisplayText(searchText);
  notice += u"」は見つかりませんでした";
  return notice;
}

}  // namespace pd
