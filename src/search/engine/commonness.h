#pragma once
// How common an ASCII character is in text and code, for picking the rarest units of a
// search text to look for first: higher is more common. A table, so that ranking a long
// search text costs one look-up a unit.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace pd::search::engine {

inline constexpr std::array<std::uint8_t, 128> kAsciiCommonness = [] {
  constexpr char kByFrequency[] =
      " etaoinsrhldcumfpgwybvkxjqz_ETAOINSRHLDCUMFPGWYBVKXJQZ(){};,.=*/-0123456789\t";
  std::array<std::uint8_t, 128> rank{};
  for (auto& r : rank) r = 50;  // the rest of ASCII: rare
  for (int i = 0; kByFrequency[i]; ++i) rank[static_cast<unsigned char>(kByFrequency[i])] = 200 - i;
  return rank;
}();

// Beyond ASCII the two searches differ: a byte of 0x80 or more is a part of many characters
// (UTF-8 leads and continuations, Shift-JIS leads), so it is common in Japanese text; a
// UTF-16 unit of 0x80 or more is one character, rare in most files.
inline constexpr int kNonAsciiByteCommonness = 100;
inline constexpr int kNonAsciiUnitCommonness = 10;

inline int ByteCommonness(unsigned char b) { return b < 0x80 ? kAsciiCommonness[b] : kNonAsciiByteCommonness; }
inline int UnitCommonness(char16_t u) { return u < 0x80 ? kAsciiCommonness[u] : kNonAsciiUnitCommonness; }

// The two places of a search text of `n` units that a filter looks at first: the rarest,
// and the rarest of the rest (the last place when every other is as common as the first),
// in order. `rank(i)` is how common the unit at i is. A text of one unit gives 0 twice.
template <typename Rank>
std::pair<std::size_t, std::size_t> ProbePlaces(std::size_t n, Rank&& rank) {
  if (n == 0) return {0, 0};
  std::size_t best = 0;
  for (std::size_t i = 1; i < n; ++i)
    if (rank(i) < rank(best)) best = i;
  std::size_t second = best == 0 && n > 1 ? n - 1 : 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i == best) continue;
    if (second == best || rank(i) < rank(second)) second = i;
  }
  return {std::min(best, second), std::max(best, second)};
}

}  // namespace pd::search::engine
