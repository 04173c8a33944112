#include "common/codepage.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace pd::codepage {

namespace {
// Widths of the single-unit characters, filled on first use; 0 means "not asked yet".
std::array<std::atomic<std::uint8_t>, 0x10000> g_unitWidth{};
}  // namespace

int CharByteWidth(TextView character) {
  if (character.empty()) return 0;
  if (character.size() == 1) {
    auto& slot = g_unitWidth[character[0]];
    std::uint8_t w = slot.load(std::memory_order_relaxed);
    if (w == 0) {
      int r = detail::RepresentedWidth(character);
      w = static_cast<std::uint8_t>(r > 0 ? r : 2);
      slot.store(w, std::memory_order_relaxed);
    }
    return w;
  }
  int r = detail::RepresentedWidth(character);
  return r > 0 ? r : 2;
}

bool CanRepresent(TextView text) {
  // The round trip also catches best-fit mappings (a letter turned into a look-alike).
  return Decode(Encode(text)) == text;
}

std::size_t ByteWidth(TextView text) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = CharUnitsAt(text, i);
    total += static_cast<std::size_t>(CharByteWidth(text.substr(i, n)));
    i += n;
  }
  return total;
}

}  // namespace pd::codepage
