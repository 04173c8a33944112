#include "search/chooser/chooser_rules.h"

#include <algorithm>
#include <string>

namespace pd::search::chooser {

namespace {
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool HasDrive(TextView path) { return path.size() >= 2 && IsLetter(path[0]) && path[1] == u':'; }
}  // namespace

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

Text HistoryKey(std::size_t i) {
  std::string digits = std::to_string(i);
  return Text(digits.begin(), digits.end());
}

Text WithFinalSeparator(TextView path) {
  Text result(path);
  if (result.empty() || result.back() != u'\\') result += u'\\';
  return result;
}

Text PathRoot(TextView path) {
  if (HasDrive(path)) return path.size() >= 3 && path[2] == u'\\' ? Text(path.substr(0, 3)) : Text();
  if (path.size() > 2 && path[0] == u'\\' && path[1] == u'\\') {
    std::size_t server = path.find(u'\\', 2);
    if (server == TextView::npos || server == 2) return {};
    std::size_t share = path.find(u'\\', server + 1);
    if (share == TextView::npos) return server + 1 < path.size() ? Text(path) + u'\\' : Text();
    return Text(path.substr(0, share + 1));
  }
  return {};
}

Text WithoutFinalSeparator(TextView path) {
  Text result(path);
  Text root = PathRoot(result);
  while (!result.empty() && result.back() == u'\\' && result.size() > root.size()) result.pop_back();
  if (!root.empty() && result.size() < root.size()) result = root;
  return result;
}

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

Text JoinPath(TextView folder, TextView name) {
  if (folder.empty()) return Text(name);
  return WithFinalSeparator(folder) + Text(name);
}

std::optional<char16_t> DriveOnlyLetter(TextView text) {
  if (!HasDrive(text)) return std::nullopt;
  if (text.size() == 2 || text[2] == u' ') return text[0];
  return std::nullopt;
}

Text DrivePart(TextView path) { return Text(path.substr(0, std::min<std::size_t>(2, path.size()))); }

}  // namespace pd::search::chooser
