#include "search/results/result_texts.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "common/strings.h"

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

bool WriteResultsFile(const ResultList& list, std::size_t count,
                      const std::function<bool(std::string_view)>& write,
                      const std::vector<std::uint32_t>& rows) {
  constexpr std::size_t kPieceBytes = 1 << 20;
  std::string piece = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < std::min(count, list.size()); ++i) {
    piece += ToUtf8(list.At(i < rows.size() ? rows[i] : i));
    piece += "\r\n";
    if (piece.size() >= kPieceBytes) {
      if (!write(piece)) return false;
      piece.clear();
    }
  }
  return write(piece);
}

Text CopyQuestion(std::size_t entries, std::size_t units) {
  const std::size_t megabytes = (units * 2 + (1u << 20) - 1) >> 20;  // rounded up
  return u"選んだ " + DecimalText(entries) + u" 件は " + DecimalText(megabytes) +
         u" MB の文字になります。すべてコピーしますか？\r\n\r\n「いいえ」を選ぶと、パスだけをコピーします。";
}

std::size_t EntryLinesUnits(const ResultList& list, const std::vector<std::size_t>& entries) {
  std::size_t units = 0;
  for (std::size_t i : entries)
    if (i < list.size()) units += list.EntryUnits(i) + 2;
  return units;
}

bool WriteEntryLines(const ResultList& list, const std::vector<std::size_t>& entries, char16_t* into,
                     const std::function<bool()>& goOn) {
  for (std::size_t i : entries) {
    if (goOn && !goOn()) return false;
    if (i >= list.size()) continue;
    Text entry = list.At(i);
    into = std::copy(entry.begin(), entry.end(), into);
    *into++ = u'\r';
    *into++ = u'\n';
  }
  return true;
}

}  // namespace pd::search::results
