#include "search/engine/fuzz_check.h"

#include "search/engine/hit_list_sink.h"
#include "search/engine/reference_ssf.h"

namespace pd::search::engine::test {

// Byte 1 gives the text's length in its low three bits; its bit 4 finds width and kana as
// one (a bit the first seeds left clear, so that they keep what they check), and its bits
// 5 and 6, when set, how many of the text's first units a long line is searched by.
std::string CheckFuzzInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return {};
  std::uint8_t control = data[0];
  std::size_t n = std::min<std::size_t>(data[1] % 8, size - 2);
  const bool fold = data[1] & 0x10;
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
  if (const std::size_t probe = (data[1] >> 5) & 3) lim.probeUnits = probe;
  std::size_t step = 1 + (control % 5);
  Text decoded = ReferenceDecode(bytes, lim.sampleBytes);
  HitList want = ReferenceSsfHits(u"f", decoded, text, mode, fold, lim.lineTextUnits);
  HitList got = MatchHits(bytes, text, {.caseMode = mode, .foldWidthKana = fold}, lim, step);
  return FirstDifference(got, want);
}

}  // namespace pd::search::engine::test
