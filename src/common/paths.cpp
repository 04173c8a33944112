#include "common/paths.h"

namespace pd {

Text FolderOfPath(TextView path) {
  if (path.size() < 2) return {};
  std::size_t last = path.rfind(u'\\');
  if (last == TextView::npos) return {};
  return Text(path.substr(0, last + 1));
}

}  // namespace pd
