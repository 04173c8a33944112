#pragma once
// Scanning primitives over UTF-16 buffers: line ends and a substring kernel that reports
// every occurrence, overlapping ones included, in ascending order.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/text.h"

namespace pd::search::engine {

inline bool IsLineEndUnit(char16_t u) { return u == u'\r' || u == u'\n'; }

// First CR or LF in [p, e), or e.
const char16_t* FindLineEnd(const char16_t* p, const char16_t* e);
// Number of line ends in [p, e): a CR, a CR LF pair and a lone LF each end one line.
// A CR LF pair counts once when both units lie in the range.
std::uint64_t CountLineEnds(const char16_t* p, const char16_t* e);

// Finds every position of a needle in a buffer. The needle is fixed at construction.
class NeedleFinder {
 public:
  explicit NeedleFinder(Text needle);

  // Calls hit(position) for every start position p with p + size() <= n, ascending.
  // hit returns false to stop early; FindAll then returns false too.
  template <typename Hit>
  bool FindAll(const char16_t* hay, std::size_t n, Hit&& hit) const;

  std::size_t size() const { return needle_.size(); }
  TextView text() const { return needle_; }

 private:
  // Finds candidates by two units of the needle (the two rarest by a rough frequency
  // rank), confirms them by a full comparison.
  template <typename Hit>
  bool FindTwoUnits(const char16_t* hay, std::size_t n, Hit&& hit) const;
  bool Confirms(const char16_t* at) const;

  Text needle_;
  std::size_t i1_ = 0, i2_ = 0;  // the positions of the two probe units, i1_ <= i2_
};

}  // namespace pd::search::engine

#include "search/engine/text_scan_inl.h"
