#include "search/engine/line_starts.h"

#include <algorithm>
#include <cstring>

namespace pd::search::engine {

void LineStarts::Reset(std::uint64_t number, std::uint64_t at) {
  first_ = number;
  starts_.assign(1, at);
  head_ = 0;
  fed_ = at;
  crEnd_ = kUnknown;
  pending_ = -1;
}

void LineStarts::Push(std::uint64_t at) {
  if (starts_.empty()) return;  // no first line: nothing to count from
  starts_.push_back(at);
}

void LineStarts::Unit(unsigned u, std::uint64_t at, std::uint64_t after) {
  if (u == '\n' && at == crEnd_) {  // CR LF ends one line
    if (!starts_.empty()) starts_.back() = after;
    return;
  }
  if (u == '\r') crEnd_ = after;
  Push(after);
}

void LineStarts::Feed(const unsigned char* p, std::size_t n, Encoding enc) {
  const bool utf16 = enc == Encoding::Utf16Le || enc == Encoding::Utf16Be;
  const bool le = enc == Encoding::Utf16Le;
  std::size_t from = 0;
  if (utf16 && (fed_ & 1) && n) {  // the second byte of a unit begun in the last feed
    if (pending_ >= 0) {
      const unsigned first = static_cast<unsigned>(pending_), second = p[0];
      const unsigned u = le ? (second << 8 | first) : (first << 8 | second);
      if (u == '\n' || u == '\r') Unit(u, fed_ - 1, fed_ + 1);
    }
    pending_ = -1;
    from = 1;
  }
  // The CR and LF bytes, in order, each found by memchr: most bytes are neither.
  const unsigned char* e = p + n;
  auto find = [e](const unsigned char* q, int c) {
    return q < e ? static_cast<const unsigned char*>(std::memchr(q, c, static_cast<std::size_t>(e - q)))
                 : nullptr;
  };
  const unsigned char* lf = find(p + from, '\n');
  const unsigned char* cr = find(p + from, '\r');
  while (lf || cr) {
    const unsigned char* c = !cr || (lf && lf < cr) ? lf : cr;
    const std::size_t i = static_cast<std::size_t>(c - p);
    const std::uint64_t at = fed_ + i;
    if (!utf16) {
      Unit(*c, at, at + 1);
    } else if (le ? !(at & 1) && i + 1 < n && p[i + 1] == 0 : (at & 1) && i > from && p[i - 1] == 0) {
      Unit(*c, le ? at : at - 1, le ? at + 2 : at + 1);
    }
    if (c == lf) lf = find(c + 1, '\n');
    else cr = find(c + 1, '\r');
  }
  if (utf16 && ((fed_ + n) & 1) && n > from) pending_ = p[n - 1];
  fed_ += n;
}

std::uint64_t LineStarts::StartOf(std::uint64_t number) const {
  if (number < first_ || starts_.empty()) return kUnknown;
  const std::uint64_t k = number - first_;
  if (k >= starts_.size() - head_) return kUnknown;
  return starts_[head_ + static_cast<std::size_t>(k)];
}

void LineStarts::DropBefore(std::uint64_t number) {
  if (number <= first_ || starts_.empty()) return;
  const std::uint64_t k = number - first_;
  if (k >= starts_.size() - head_) {
    // More lines than were seen: the bytes and the units disagree, so no place is told.
    starts_.clear();
    head_ = 0;
    return;
  }
  head_ += static_cast<std::size_t>(k);
  first_ += k;
  // Kept small: what was dropped goes once it is half of what is held.
  if (head_ > 1024 && head_ * 2 > starts_.size()) {
    starts_.erase(starts_.begin(), starts_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
}

}  // namespace pd::search::engine
