#pragma once
// One line of the results list: path " //(" line "):{" column "}" line text.
#include <cstdint>

#include "common/text.h"

namespace pd::search {

Text ResultEntry(TextView path, std::uint64_t line, std::uint64_t column, TextView lineText);

// The parts of an entry, as the results window reads them back: the path is the text
// before the first "//" less the blank in front of it. False when the text is not an entry.
struct ParsedEntry {
  Text path;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  Text lineText;
};
bool ParseResultEntry(TextView entry, ParsedEntry& out);

}  // namespace pd::search
