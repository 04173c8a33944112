#include "search/engine/fuzz_check.h"

#include "search/engine/matcher_helpers.h"
#include "search/engine/reference_ssf.h"

namespace pd::search::engine::test {

std::string CheckFuzzInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return {};
  std::uint8_t control = data[0];
  std::size_t n = std::min<std::size_t>(data[1] % 8, size - 2);
  Text text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 2), n));
  std::string_view bytes(reinterpret_cast<const char*>(data + 2 + n), size - 2 - n);
  int mode = control & 1;
  MatcherLimits lim;
  lim.blockBytes = 1 + ((control >> 1) & 7) * 3;
  lim.sampleBytes = 1 + ((control >> 4) & 3) * 5;
  lim.windowUnits = 16 + (control >> 6) * 8;
  lim.lineTextUnits = 4 + (control >> 6) * 4;
  // The raw scan's buffer, small for most inputs so that its edges come into play.
  lim.rawBytes = size % 4 ? 8 + size % 37 : std::size_t{1} << 20;
  std::size_t step = 1 + (control % 5);
  Text decoded = ReferenceDecode(bytes, lim.sampleBytes);
  auto want = ReferenceSsf(u"f", decoded, text, mode, lim.lineTextUnits);
  auto got = MatchBytes(bytes, text, mode, lim, step);
  if (got == want) return {};
  std::string why = "entries differ: got " + std::to_string(got.size()) + ", want " +
                    std::to_string(want.size());
  for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
    std::string g = i < got.size() ? ToUtf8(got[i]) : "(none)";
    std::string w = i < want.size() ? ToUtf8(want[i]) : "(none)";
    if (g != w) return why + "; first difference: got [" + g + "] want [" + w + "]";
  }
  return why;
}

}  // namespace pd::search::engine::test
