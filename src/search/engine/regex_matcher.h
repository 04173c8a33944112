#pragma once
// A regular expression as the search matches it: PCRE2's 16-bit library, UTF and UCP,
// compiled once for a run (with its JIT where the processor has one) and matched on each
// decoded line, from left to right, matches not overlapping. Case as the run's case
// choice says. Every line is bounded by match and depth limits: a line that reaches them
// is counted, not searched further.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/text.h"
#include "search/engine/match_options.h"

namespace pd::search::engine {

// Why a pattern does not compile: PCRE2's message, and the place (in UTF-16 units from
// the pattern's start) where it saw the fault.
struct PatternError {
  Text message;
  std::size_t offset = 0;
};

// Nothing when the pattern compiles with the options' case choice.
std::optional<PatternError> CheckPattern(TextView pattern, const MatchOptions& options);

class RegexMatcher {
 public:
  // Null when the pattern does not compile (see CheckPattern).
  static std::shared_ptr<const RegexMatcher> Compile(TextView pattern, const MatchOptions& options);
  ~RegexMatcher();

  struct Match {
    std::size_t from, length;  // in the line's units
  };

  // The per-thread state a match needs (PCRE2's match data and JIT stack).
  class Scratch;
  struct ScratchDeleter {
    void operator()(Scratch* s) const;
  };
  using ScratchPtr = std::unique_ptr<Scratch, ScratchDeleter>;
  ScratchPtr NewScratch() const;

  // Fills `out` with the matches of line[0, n) (cleared first); false when the line
  // reached the limits (the matches before are kept).
  bool Matches(const char16_t* line, std::size_t n, Scratch& scratch, std::vector<Match>& out) const;

  // Whether a line of bytes may hold a match, asked before it is decoded: false only for a
  // line of ASCII bytes that the pattern, matched on them as they are, does not match
  // (ASCII reads the same in every encoding the bytes are searched in).
  bool MayMatchBytes(const unsigned char* line, std::size_t n, Scratch& scratch) const;

 private:
  RegexMatcher() = default;
  struct Code;
  std::unique_ptr<Code> code_;
};

}  // namespace pd::search::engine
