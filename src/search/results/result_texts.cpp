#include "search/results/result_texts.h"

#include <unordered_set>

namespace pd::search::results {

Text PathLines(const ResultList& list, const std::vector<std::size_t>& entries) {
  Text out;
  std::unordered_set<TextView> seen;
  for (std::size_t i : entries) {
    if (i >= list.size()) continue;
    TextView path = list.PathAt(i);
    if (!seen.insert(path).second) continue;
    out.append(path);
    out.append(u"\r\n");
  }
  return out;
}

std::string ResultsFileBytes(const ResultList& list) {
  std::string out = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < list.size(); ++i) {
    out += ToUtf8(list.At(i));
    out += "\r\n";
  }
  return out;
}

}  // namespace pd::search::results
