/*
 * Writes a results line, predicts its length and cuts the path back out, so all three depend on
 * one layout and must change together.
 */
#include "search/engine/result_entry.h"

namespace pd::search::engine {

namespace {
void AppendNumber(Text& out, std::uint64_t v) {
  char16_t digits[24];
  int n = 0;
  // Runs once even for 0, which gives "0"; a 64-bit value needs at most 20 digits.
  do {
    digits[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v);
  while (n) out.push_back(digits[--n]);
}
}  // namespace

Text ResultEntry(TextView path, std::uint64_t line, std::uint64_t column, TextView lineText) {
  Text out;
  out.reserve(path.size() + lineText.size() + 32);
  out.append(path);
  out.append(u" //(");
  AppendNumber(out, line);
  out.append(u"):{");
  AppendNumber(out, column);
  out.push_back(u'}');
  out.append(lineText);
  return out;
}

std::size_t ResultEntryUnits(std::size_t pathUnits, std::uint64_t line, std::uint64_t column,
                             std::size_t lineTextUnits) {
  auto digits = [](std::uint64_t n) {
    std::size_t d = 1;
    while (n >= 10) n /= 10, ++d;
    return d;
  };
  return pathUnits + 4 + digits(line) + 3 + digits(column) + 1 + lineTextUnits;
}

std::optional<Text> HitPath(TextView entry) {
  std::size_t mark = entry.find(u"//");
  // At 0, mark - 1 would wrap and return the whole entry.
  if (mark == TextView::npos || mark == 0) return std::nullopt;
  return Text(entry.substr(0, mark - 1));
}

}  // namespace pd::search::engine
