#pragma once
// The tray icon's tip: the program's name, and while a search runs the count of entries it
// has listed so far, which the results window's title (the file being scanned) does not say.
#include <cstddef>
#include <optional>

#include "common/text.h"

namespace pd {

inline constexpr TextView kTrayTip = u"Pindrake";

// "Pindrake - 検索中 1,234 件" for a running search, "Pindrake" for none.
Text TrayTipFor(std::optional<std::size_t> entriesSoFar);

// The balloon of a search that found nothing: 「<text>」は見つかりませんでした, the text cut as
// the menu quotes it.
Text NothingFoundNotice(TextView searchText);

}  // namespace pd
