/*
 * Builds a result line as UTF-16 text, measuring it first so that the string is allocated once.
 */
#include "search/results/result_entry.h"

namespace pd::search::results {

Text ResultEntry(TextView path, std::uint64_t line, std::uint64_t column, TextView lineText) {
  Text out;
  out.reserve(ResultEntryUnits(path.size(), line, column, lineText.size()));
  AppendResultEntry(out, path, line, column, lineText);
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

}  // namespace pd::search::results
