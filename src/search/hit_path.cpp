#include "search/hit_path.h"

namespace pd {

std::optional<Text> HitPath(TextView entry) {
  std::size_t mark = entry.find(u"//");
  if (mark == TextView::npos || mark == 0) return std::nullopt;
  return Text(entry.substr(0, mark - 1));
}

}  // namespace pd
