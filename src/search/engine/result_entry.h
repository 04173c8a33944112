#pragma once
// One line of the results list: path " //(" line "):{" column "}" line text.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/text.h"

namespace pd::search::engine {

Text ResultEntry(TextView path, std::uint64_t line, std::uint64_t column, TextView lineText);
// The length in units of that entry, without making it.
std::size_t ResultEntryUnits(std::size_t pathUnits, std::uint64_t line, std::uint64_t column,
                             std::size_t lineTextUnits);

// The file path of an entry, as the results window reads it back: everything before the
// blank in front of its first "//". None when the entry holds no "//" or begins with it.
std::optional<Text> HitPath(TextView entry);

}  // namespace pd::search::engine
