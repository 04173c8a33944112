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

void LineStarts::Feed(const unsigned char* p, std::size_t n, Encoding enc) {
  if (enc == Encoding::Utf16Le || enc == Encoding::Utf16Be) {
    const bool le = enc == Encoding::Utf16Le;
    std::size_t i = 0;
    if (fed_ & 1) {  // the second byte of a unit begun in the last feed
      if (n == 0) return;
      if (pending_ >= 0) {
        const unsigned hi = le ? p[0] : static_cast<unsigned>(pending_);
        const unsigned lo = le ? static_cast<unsigned>(pending_) : p[0];
        const unsigned u = hi << 8 | lo;
        const std::uint64_t after = fed_ + 1;
        if (u == '\n' && lastCr_) {
          starts_.back() = after;
          lastCr_ = false;
        } else {
          lastCr_ = u == '\r';
          if (u == '\n' || u == '\r') Push(after);
        }
      }
      pending_ = -1;
      i = 1;
    }
    for (; i + 2 <= n; i += 2) {
      const unsigned hi = le ? p[i + 1] : p[i];
      const unsigned lo = le ? p[i] : p[i + 1];
      if (hi != 0 || (lo != '\n' && lo != '\r')) {
        lastCr_ = false;
        continue;
      }
      const std::uint64_t after = fed_ + i + 2;
      if (lo == '\n' && lastCr_) {
        starts_.back() = after;
        lastCr_ = false;
      } else {
        lastCr_ = lo == '\r';
        Push(after);
      }
    }
    if (i < n) pending_ = p[i];
    fed_ += n;
    return;
  }
  // A byte encoding: CR and LF are never part of a character in the encodings read here.
  const unsigned char* e = p + n;
  for (const unsigned char* q = p; q < e; ++q) {
    const unsigned char c = *q;
    if (c > '\r' || (c != '\n' && c != '\r')) {
      lastCr_ = false;
      continue;
    }
    const std::uint64_t after = fed_ + static_cast<std::uint64_t>(q - p) + 1;
    if (c == '\n' && lastCr_) {
      starts_.back() = after;
      lastCr_ = false;
    } else {
      lastCr_ = c == '\r';
      Push(after);
    }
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
