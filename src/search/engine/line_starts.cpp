#include "search/engine/line_starts.h"

#include <algorithm>

namespace pd::search::engine {

void LineStarts::Reset(std::uint64_t number, std::uint64_t at) {
  first_ = number;
  starts_.assign(1, at);
  head_ = 0;
  fed_ = at;
  lastCr_ = false;
  pending_ = -1;
}

void LineStarts::Push(std::uint64_t at) {
  if (starts_.empty()) return;  // no first line: nothing to count from
  starts_.push_back(at);
}

void LineStarts::Unit(unsigned u, std::uint64_t after) {
  if (u == '\n' && lastCr_) {  // CR LF ends one line
    if (!starts_.empty()) starts_.back() = after;
    lastCr_ = false;
    return;
  }
  lastCr_ = u == '\r';
  if (u == '\n' || u == '\r') Push(after);
}

void LineStarts::Feed(const unsigned char* p, std::size_t n, Encoding enc) {
  if (enc == Encoding::Utf16Le || enc == Encoding::Utf16Be) {
    const bool le = enc == Encoding::Utf16Le;
    auto unit = [le](unsigned first, unsigned second) {
      return le ? (second << 8 | first) : (first << 8 | second);
    };
    std::size_t i = 0;
    if ((fed_ & 1) && n) {  // the second byte of a unit begun in the last feed
      if (pending_ >= 0) Unit(unit(static_cast<unsigned>(pending_), p[0]), fed_ + 1);
      pending_ = -1;
      i = 1;
    }
    for (; i + 2 <= n; i += 2) Unit(unit(p[i], p[i + 1]), fed_ + i + 2);
    if (i < n) pending_ = p[i];
    fed_ += n;
    return;
  }
  // A byte encoding: CR and LF are never part of a character in the encodings read here.
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] > '\r') {
      lastCr_ = false;
      continue;
    }
    Unit(p[i], fed_ + i + 1);
  }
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
