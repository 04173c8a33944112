/*
 * Path texts are joined, trimmed and searched for their root here, with no call to the file
 * system. All joins end in AppendToPath, which adds the first of the given separators only where
 * the path doesn't end in one already. PathRoot finds the part that WithoutFinalSeparator must
 * leave whole.
 */
#include "common/paths.h"

namespace pd {

namespace {
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsSeparator(char16_t c, TextView separators) { return separators.find(c) != TextView::npos; }
}  // namespace

Text FolderOfPath(TextView path) {
  if (path.size() < 2) return {};
  std::size_t last = path.rfind(u'\\');
  if (last == TextView::npos) return {};
  return Text(path.substr(0, last + 1));
}

bool HasDriveLetter(TextView path) {
  return path.size() >= 2 && IsLetter(path[0]) && path[1] == u':';
}

bool EndsInSeparator(TextView path, TextView separators) {
  return !path.empty() && IsSeparator(path.back(), separators);
}

Text JoinPath(TextView folder, TextView name, TextView separators) {
  Text result;
  result.reserve(folder.size() + 1 + name.size());
  result += folder;
  AppendToPath(result, name, separators);
  return result;
}

void AppendToPath(Text& path, TextView name, TextView separators) {
  // An empty path ends in no separator, so it gets one: "" and "a" give "\a". The separators must
  // not be empty, as front() needs one.
  if (!EndsInSeparator(path, separators)) path += separators.front();
  path += name;
}

Text WithFinalSeparator(TextView path, TextView separators) {
  return JoinPath(path, TextView(), separators);
}

Text PathRoot(TextView path, TextView separators) {
  // "C:a" has no root, being relative to the drive's current folder; "C:\a" gives "C:\".
  if (HasDriveLetter(path))
    return path.size() >= 3 && IsSeparator(path[2], separators) ? Text(path.substr(0, 3)) : Text();
  if (path.size() > 2 && IsSeparator(path[0], separators) && IsSeparator(path[1], separators)) {
    std::size_t server = path.find_first_of(separators, 2);
    if (server == TextView::npos || server == 2) return {};
    std::size_t share = path.find_first_of(separators, server + 1);
    // "\\srv\data" gives "\\srv\data\", one longer than the path itself; "\\srv\" names no share
    // and gives nothing.
    if (share == TextView::npos)
      return server + 1 < path.size() ? Text(path) + separators.front() : Text();
    return Text(path.substr(0, share + 1));
  }
  return {};
}

Text WithoutFinalSeparator(TextView path, TextView separators) {
  Text result(path);
  Text root = PathRoot(result, separators);
  std::size_t keep = root.empty() ? 1 : root.size();
  while (result.size() > keep && EndsInSeparator(result, separators)) result.pop_back();
  // The root is longer than the path only when PathRoot added the separator, so "\\srv\data"
  // becomes "\\srv\data\".
  if (!root.empty() && result.size() < root.size()) result = root;
  return result;
}

}  // namespace pd
