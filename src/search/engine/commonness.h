#pragma once
// How common an ASCII character is in text and code, for picking the rarest units of a
// search text to look for first: higher is more common. A table, so that ranking a long
// search text costs one look-up a unit.
#include <array>
#include <cstdint>

namespace pd::search::engine {

inline constexpr std::array<std::uint8_t, 128> kAsciiCommonness = [] {
  constexpr char kByFrequency[] =
      " etaoinsrhldcumfpgwybvkxjqz_ETAOINSRHLDCUMFPGWYBVKXJQZ(){};,.=*/-0123456789\t";
  std::array<std::uint8_t, 128> rank{};
  for (auto& r : rank) r = 50;  // the rest of ASCII: rare
  for (int i = 0; kByFrequency[i]; ++i) rank[static_cast<unsigned char>(kByFrequency[i])] = 200 - i;
  return rank;
}();

}  // namespace pd::search::engine
