#pragma once
// Width and kana found as one: each unit of a text, and each half-width katakana letter
// with the half-width voicing mark after it, is replaced by one unit, so that texts that
// read the same compare equal:
//   - full-width ASCII (U+FF01-FF5E) by ASCII (U+0021-007E), the ideographic space by
//     the space;
//   - half-width katakana and the half-width signs 。「」、・ー by their full-width
//     forms, a half-width letter followed by ﾞ or ﾟ by the voiced letter (ｶﾞ by ガ,
//     ﾊﾟ by パ) when there is one, a mark on its own by ゛ or ゜;
//   - hiragana (U+3041-3096, ゝゞ) by katakana (U+30A1-30F6, ヽヾ).
// Nothing else: voiced and unvoiced, small and large kana, and everything outside these
// ranges stay as they are. When case is ignored, the system's upper-case mapping comes
// after (so ａ, a and Ａ are one).
//
// A folded text is never longer than its source: a joined pair gives one unit, any other
// unit one. Where pairs were joined is kept, to take a place in the folded text back to
// the source.
#include <cstddef>
#include <vector>

#include "common/text.h"

namespace pd::search::engine {

// The unit that u stands for, on its own (a voicing mark on its own included).
char16_t FoldWidthKanaUnit(char16_t u);
// The voiced (or semi-voiced) full-width letter that a half-width letter and the
// half-width mark after it stand for together; 0 when they don't join.
char16_t JoinHalfWidthVoiced(char16_t letter, char16_t mark);

// The per-unit mapping of one way of comparing: width and kana, case, or both.
class FoldTable {
 public:
  const char16_t* units() const { return to_; }
  char16_t operator[](char16_t u) const { return to_[u]; }
  // Half-width letters and marks join into one unit.
  bool joins() const { return joins_; }
  // ASCII letters map to upper case and every other ASCII unit to itself (when case is
  // ignored), or every ASCII unit to itself: eight ASCII units are folded at a time.
  bool asciiUpper() const { return asciiUpper_; }
  bool asciiSame() const { return asciiSame_; }

  // The tables, each built once on first use; null for neither.
  static const FoldTable* For(bool ignoreCase, bool widthKana);

 private:
  FoldTable() = default;
  char16_t to_[0x10000];
  bool joins_ = false;
  bool asciiUpper_ = false;
  bool asciiSame_ = false;
};

// The folded text of src[0, n) into dst (which may be src), and its length. `joins`, when
// the table joins, gets the folded positions whose unit came from two source units, in
// order (it is cleared first).
std::size_t FoldUnits(const FoldTable& table, const char16_t* src, std::size_t n, char16_t* dst,
                      std::vector<std::size_t>* joins);
// The length FoldUnits gives a text with a table that joins, without folding it.
std::size_t JoinedLength(TextView text);

// Takes folded positions back to source positions; asked in ascending order of position.
class FoldedPlaces {
 public:
  explicit FoldedPlaces(const std::vector<std::size_t>& joins) : joins_(joins) {}
  // The source position of folded position p (p may be the folded length: the end).
  std::size_t Source(std::size_t p) {
    while (next_ < joins_.size() && joins_[next_] < p) ++next_;
    return p + next_;
  }

 private:
  const std::vector<std::size_t>& joins_;
  std::size_t next_ = 0;
};

}  // namespace pd::search::engine
