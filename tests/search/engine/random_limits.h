#pragma once
// Small random buffers for the matcher's differential rounds, so that reads, the raw
// buffer and the window end anywhere in their lines.
#include <cstddef>
#include <random>

#include "search/engine/line_matcher.h"

namespace pd::search::engine::test {

// Round by round: now and then an encoding sample and a raw buffer of the default size;
// a window of 16 and up to windowSpread more units.
inline MatcherLimits RandomSmallLimits(std::mt19937& rng, int round, unsigned windowSpread) {
  MatcherLimits lim;
  lim.blockBytes = 1 + rng() % 20;
  lim.sampleBytes = round % 4 ? 1 + rng() % 16 : 64 * 1024;
  lim.windowUnits = 16 + rng() % windowSpread;
  lim.lineTextUnits = 1 + rng() % lim.windowUnits;
  lim.rawBytes = round % 3 ? 1 + rng() % 80 : std::size_t{1} << 20;
  lim.rawCheckLeadLineEnds = round % 2;
  return lim;
}

}  // namespace pd::search::engine::test
