#pragma once
// One line of the results list: path " //(" line "):{" column "}" line text. Written here
// only: in UTF-16 for the window's list and its files, in bytes for pdsearch.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text.h"

namespace pd::search::results {

// Appends the entry to `out`, a string of UTF-16 units or of bytes, from a path and a line
// text of the same kind.
template <typename String, typename View>
void AppendResultEntry(String& out, const View& path, std::uint64_t line, std::uint64_t column,
                       const View& lineText) {
  using Unit = typename String::value_type;
  auto number = [&out](std::uint64_t v) {
    Unit digits[20];
    int n = 0;
    do {
      digits[n++] = static_cast<Unit>('0' + v % 10);
      v /= 10;
    } while (v);
    while (n) out.push_back(digits[--n]);
  };
  auto ascii = [&out](const char* s) {
    for (; *s; ++s) out.push_back(static_cast<Unit>(*s));
  };
  out.append(path.data(), path.size());
  ascii(" //(");
  number(line);
  ascii("):{");
  number(column);
  ascii("}");
  out.append(lineText.data(), lineText.size());
}

Text ResultEntry(TextView path, std::uint64_t line, std::uint64_t column, TextView lineText);
// The length in units of that entry, without making it.
std::size_t ResultEntryUnits(std::size_t pathUnits, std::uint64_t line, std::uint64_t column,
                             std::size_t lineTextUnits);

}  // namespace pd::search::results
