#include "search/results/entry_order_win.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace pd::search::results {

int CompareFileNames(TextView a, TextView b) {
  const auto length = [](TextView t) { return static_cast<int>(std::min<std::size_t>(t.size(), INT_MAX)); };
  const int result = CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.data()), length(a),
                                          reinterpret_cast<const wchar_t*>(b.data()), length(b), TRUE);
  return result == CSTR_LESS_THAN ? -1 : result == CSTR_GREATER_THAN ? 1 : 0;
}

}  // namespace pd::search::results
