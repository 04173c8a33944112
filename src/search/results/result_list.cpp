#include "search/results/result_list.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "search/results/result_entry.h"

namespace pd::search::results {

namespace {
// A stored text: its length in units (4 bytes), then its units, one byte each when every
// unit fits in one (most lines of most files), else two. The record keeps the block, the
// offset and the width in one number.
constexpr std::uint64_t kWide = std::uint64_t{1} << 63;
constexpr unsigned kOffsetBits = 20;  // blocks are 1 MB

bool FitsInBytes(TextView text) {
  return std::all_of(text.begin(), text.end(), [](char16_t u) { return u < 0x100; });
}
}  // namespace

std::uint64_t ResultList::StoreText(TextView text) {
  const bool wide = !FitsInBytes(text);
  const std::size_t need = 4 + text.size() * (wide ? 2 : 1);  // a line text is at most 32 KB
  if (blocks_.empty() || kBlockBytes - blocks_.back().size() < need) {
    blocks_.emplace_back();
    blocks_.back().reserve(kBlockBytes);
  }
  std::string& block = blocks_.back();
  std::uint64_t at = (std::uint64_t{blocks_.size() - 1} << kOffsetBits) | block.size();
  auto units = static_cast<std::uint32_t>(text.size());
  block.append(reinterpret_cast<const char*>(&units), 4);
  if (wide) {
    block.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  } else {
    for (char16_t u : text) block.push_back(static_cast<char>(u));
  }
  return wide ? at | kWide : at;
}

std::uint32_t ResultList::TextUnits(std::uint64_t text) const {
  const std::string& block = blocks_[(text & ~kWide) >> kOffsetBits];
  std::uint32_t units;
  std::memcpy(&units, block.data() + (text & ((1u << kOffsetBits) - 1)), 4);
  return units;
}

Text ResultList::LoadText(std::uint64_t text) const {
  const std::string& block = blocks_[(text & ~kWide) >> kOffsetBits];
  const char* p = block.data() + (text & ((1u << kOffsetBits) - 1));
  std::uint32_t units;
  std::memcpy(&units, p, 4);
  p += 4;
  Text out(units, u'\0');
  if (text & kWide) {
    std::memcpy(out.data(), p, units * 2);
  } else {
    for (std::uint32_t i = 0; i < units; ++i) out[i] = static_cast<unsigned char>(p[i]);
  }
  return out;
}

bool ResultList::Add(TextView path, const engine::HitBatch& hits) {
  if (hits.empty()) return true;
  if (columns_.size() + hits.HitCount() > std::min<std::size_t>(bound_, std::numeric_limits<std::uint32_t>::max()))
    return false;
  // The hits of one file usually come in several batches: its path is kept once.
  if (paths_.empty() || paths_.back() != path) {
    paths_.emplace_back(path);
    encodings_.push_back(hits.FileEncoding());
  } else if (hits.FileEncoding() != engine::Encoding::Undecided) {
    encodings_.back() = hits.FileEncoding();  // decided past the ASCII of its first hits
  }
  const auto file = static_cast<std::uint32_t>(paths_.size() - 1);
  for (std::size_t i = 0; i < hits.LineCount(); ++i) {
    lines_.push_back({hits.LineAt(i).number, file, static_cast<std::uint32_t>(columns_.size()),
                      StoreText(hits.LineText(i)), hits.LineAt(i).byteStart});
    for (std::size_t h = hits.LineAt(i).firstHit; h < hits.HitsEnd(i); ++h) {
      // Most hits are as long as the one before: a run of one length is kept once.
      const std::size_t given = hits.Length(h);
      const auto units = given ? static_cast<std::uint32_t>(given) : hitLength_;
      if (lengths_.empty() || lengths_.back().units != units)
        lengths_.push_back({static_cast<std::uint32_t>(columns_.size()), units});
      columns_.push_back(hits.Column(h));
    }
  }
  return true;
}

void ResultList::SetHitLength(std::size_t units) {
  hitLength_ = static_cast<std::uint32_t>(
      std::min<std::size_t>(units, std::numeric_limits<std::uint32_t>::max()));
}

void ResultList::Clear() {
  // Given back, not only emptied: a closed window's list holds no memory.
  std::vector<Text>().swap(paths_);
  std::vector<engine::Encoding>().swap(encodings_);
  std::vector<LineRecord>().swap(lines_);
  std::vector<std::uint64_t>().swap(columns_);
  std::vector<std::string>().swap(blocks_);
  std::vector<LengthRun>().swap(lengths_);
}

std::vector<ResultList::LineRecord>::const_iterator ResultList::LineOf(std::size_t index) const {
  // The last line whose first hit is at or before the entry.
  return std::upper_bound(lines_.begin(), lines_.end(), index,
                          [](std::size_t i, const LineRecord& r) { return i < r.firstHit; }) -
         1;
}

std::size_t ResultList::HitLengthOf(std::size_t index) const {
  auto run = std::upper_bound(lengths_.begin(), lengths_.end(), index,
                              [](std::size_t i, const LengthRun& r) { return i < r.firstHit; });
  return run == lengths_.begin() ? 0 : (run - 1)->units;
}

Text ResultList::At(std::size_t index) const {
  TextRange unused;
  return At(index, unused);
}

Text ResultList::At(std::size_t index, TextRange& mark) const {
  mark = {};
  if (index >= columns_.size()) return {};
  const LineRecord& r = *LineOf(index);
  Text line = LoadText(r.text);
  Text entry = ResultEntry(paths_[r.file], r.number, columns_[index], line);
  // The line text ends the entry text.
  mark = HitMarkRange(entry.size() - line.size(), line.size(), columns_[index], HitLengthOf(index));
  return entry;
}

std::size_t ResultList::EntryUnits(std::size_t index) const {
  if (index >= columns_.size()) return 0;
  const LineRecord& r = *LineOf(index);
  return ResultEntryUnits(paths_[r.file].size(), r.number, columns_[index], TextUnits(r.text));
}

ResultList::Place ResultList::PlaceAt(std::size_t index) const {
  if (index >= columns_.size()) return {};
  const LineRecord& r = *LineOf(index);
  return {paths_[r.file], r.number, columns_[index], LoadText(r.text)};
}

std::pair<std::vector<ResultList::LineRecord>::const_iterator,
          std::vector<ResultList::LineRecord>::const_iterator>
ResultList::FileLines(std::vector<LineRecord>::const_iterator r) const {
  // A file's lines are side by side.
  const std::uint32_t file = r->file;
  auto first = std::lower_bound(lines_.begin(), r, file,
                                [](const LineRecord& l, std::uint32_t f) { return l.file < f; });
  auto end = std::upper_bound(r, lines_.end(), file,
                              [](std::uint32_t f, const LineRecord& l) { return f < l.file; });
  return {first, end};
}

ResultList::FilePlace ResultList::FilePlaceAt(std::size_t index) const {
  if (index >= columns_.size()) return {};
  auto r = LineOf(index);
  auto [first, end] = FileLines(r);
  return {paths_[r->file], r->number, r->byteStart, encodings_[r->file], first->firstHit,
          FirstHitOf(end)};
}

std::vector<ResultList::LineHit> ResultList::FileHitsOnLines(std::size_t index,
                                                             std::uint64_t firstLine,
                                                             std::uint64_t lastLine) const {
  std::vector<LineHit> out;
  if (index >= columns_.size() || firstLine > lastLine) return out;
  auto [first, end] = FileLines(LineOf(index));
  // A file's lines come in ascending order.
  auto r = std::lower_bound(first, end, firstLine,
                            [](const LineRecord& l, std::uint64_t n) { return l.number < n; });
  for (; r != end && r->number <= lastLine; ++r) {
    for (std::size_t h = r->firstHit, e = FirstHitOf(r + 1); h < e; ++h)
      out.push_back({r->number, columns_[h], HitLengthOf(h)});
  }
  return out;
}

TextView ResultList::PathAt(std::size_t index) const {
  if (index >= columns_.size()) return {};
  return paths_[LineOf(index)->file];
}

std::size_t ResultList::FindPrefix(TextView prefix, std::size_t start, bool wrap,
                                   const std::function<bool(TextView, TextView)>& same) const {
  const std::size_t n = columns_.size();
  if (n == 0) return npos;
  if (start >= n) {
    if (!wrap) return npos;
    start = 0;
  }
  std::size_t i = start, left = wrap ? n : n - start;
  while (left > 0) {
    auto line = LineOf(i);
    // One past the file's last entry: its lines are side by side.
    auto next = std::upper_bound(line, lines_.end(), line->file,
                                 [](std::uint32_t f, const LineRecord& r) { return f < r.file; });
    std::size_t fileEnd = next == lines_.end() ? n : next->firstHit;
    std::size_t end = std::min(fileEnd, i + left);
    // Typing names a file: the entries of a run share their path up to its folder.
    TextView path = paths_[line->file];
    const std::size_t folder = path.find_last_of(u"\\/") + 1;  // 0 when there is none
    TextView name = path.substr(folder);
    if (prefix.size() <= name.size()) {
      if (same(prefix, name.substr(0, prefix.size()))) return i;
    } else {
      for (std::size_t e = i; e < end; ++e) {
        Text text = At(e);
        TextView fromName = TextView(text).substr(folder);
        if (fromName.size() >= prefix.size() && same(prefix, fromName.substr(0, prefix.size())))
          return e;
      }
    }
    left -= end - i;
    i = end == n ? 0 : end;
  }
  return npos;
}

std::size_t ResultList::Bytes() const {
  std::size_t bytes = paths_.capacity() * sizeof(Text) + encodings_.capacity() +
                      lines_.capacity() * sizeof(LineRecord) +
                      columns_.capacity() * sizeof(std::uint64_t) +
                      blocks_.capacity() * sizeof(std::string) +
                      lengths_.capacity() * sizeof(LengthRun);
  for (const Text& p : paths_) bytes += p.capacity() * sizeof(char16_t);
  for (const std::string& b : blocks_) bytes += b.capacity();
  return bytes;
}

std::vector<ResultList::FileRun> ResultList::FileRuns() const {
  std::vector<FileRun> runs;
  for (std::size_t l = 0; l < lines_.size(); ++l) {
    const LineRecord& r = lines_[l];
    const std::size_t end = l + 1 < lines_.size() ? lines_[l + 1].firstHit : columns_.size();
    if (runs.empty() || lines_[l - 1].file != r.file) {
      runs.push_back({paths_[r.file], r.firstHit, end, true});
    } else {
      // After the line before: a later line, or the same line's later hits.
      const LineRecord& before = lines_[l - 1];
      if (r.number < before.number ||
          (r.number == before.number && r.firstHit < end && columns_[r.firstHit] < columns_[r.firstHit - 1]))
        runs.back().inOrder = false;
      runs.back().end = end;
    }
    for (std::size_t h = r.firstHit + 1; h < end; ++h)
      if (columns_[h] < columns_[h - 1]) runs.back().inOrder = false;
  }
  return runs;
}

}  // namespace pd::search::results
