#include "search/chooser/chooser_rules.h"

#include <algorithm>
#include <string>

#include "common/strings.h"

namespace pd::search::chooser {

std::size_t HistoryKeysWritten(std::size_t entries) { return std::min(entries, kHistoryKeys); }

std::vector<std::pair<Text, Text>> HistoryWrites(const std::vector<Text>& history) {
  std::vector<std::pair<Text, Text>> writes;
  for (std::size_t i = 0; i < HistoryKeysWritten(history.size()); ++i)
    writes.emplace_back(HistoryKey(i), history[i]);
  return writes;
}

std::vector<Text> HistoryFromStored(const std::vector<Text>& values) {
  std::vector<Text> history;
  for (const Text& v : values)
    if (!v.empty()) history.push_back(v);
  return history;
}

Text HistoryKey(std::size_t i) { return DecimalText(i); }

std::vector<Text> PathAncestors(TextView path) {
  Text full = WithoutFinalSeparator(path);
  Text root = PathRoot(full);
  if (root.empty()) return {full};
  std::vector<Text> chain{root};
  for (std::size_t i = root.size(); i <= full.size(); ++i) {
    if (i == full.size() || full[i] == u'\\') {
      if (i > root.size()) chain.push_back(full.substr(0, i));
    }
  }
  return chain;
}

Text LastName(TextView path) {
  Text full = WithoutFinalSeparator(path);
  if (full == PathRoot(full)) return full;
  std::size_t slash = full.rfind(u'\\');
  return slash == Text::npos ? full : full.substr(slash + 1);
}

std::optional<char16_t> DriveOnlyLetter(TextView text) {
  if (!HasDriveLetter(text)) return std::nullopt;
  if (text.size() == 2 || text[2] == u' ') return text[0];
  return std::nullopt;
}

Text DrivePart(TextView path) { return Text(path.substr(0, std::min<std::size_t>(2, path.size()))); }

}  // namespace pd::search::chooser
