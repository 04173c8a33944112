#pragma once
// The results list's entries, kept as the hits they are: each file's path once, each line
// that holds hits once (its number and text), and each hit as its column. An entry's text
// "path //(line):{column}text" is made only when it is asked for (a row drawn, a copy,
// an open), so a million hits, or many hits on one long line, stay small. Entries are
// only ever appended or cleared.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "search/engine/hit_batch.h"
#include "search/results/hit_mark.h"

namespace pd::search::results {

class ResultList {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // The most entries a list holds: far more than anyone reads, some 800 MB of memory.
  static constexpr std::size_t kMostEntries = 10'000'000;

  // Appends the hits of the file `path` after everything listed so far. False when they
  // would take the list past its bound; nothing is added then.
  bool Add(TextView path, const engine::HitBatch& hits);
  // The bound (kMostEntries unless set; tests set a small one).
  void SetBound(std::size_t entries) { bound_ = entries; }
  std::size_t Bound() const { return bound_; }
  // The length, in UTF-16 units, of the hits added from now on that come without a length
  // of their own: the running search's text length (0: nothing is marked). It outlives
  // Clear, as a run goes on into a window made again.
  void SetHitLength(std::size_t units);
  void Clear();
  std::size_t size() const { return columns_.size(); }
  // The entry's text; empty past the end.
  Text At(std::size_t index) const;
  // The same, and the units of it that show the hit (empty past the end).
  Text At(std::size_t index, TextRange& mark) const;
  // The length of the entry's text in units, without making it; 0 past the end.
  std::size_t EntryUnits(std::size_t index) const;
  // The path of the entry's file as the run gave it; empty past the end.
  TextView PathAt(std::size_t index) const;
  // Where the entry's hit is: its file, line (from 1), column (from 1, in UTF-16 units of
  // the line) and the line's text. A zero line past the end.
  struct Place {
    TextView path;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    Text lineText;
  };
  Place PlaceAt(std::size_t index) const;
  // What a preview of the entry's file needs: where its line begins in the file
  // (HitBatch::kNoByte when unknown), the encoding the file was read in, and the file's
  // entries [firstEntry, endEntry) (its hit count in the list). Empty past the end.
  struct FilePlace {
    TextView path;
    std::uint64_t line = 0;
    std::uint64_t lineByte = engine::HitBatch::kNoByte;
    engine::Encoding encoding = engine::Encoding::Undecided;
    std::size_t firstEntry = 0;
    std::size_t endEntry = 0;
  };
  FilePlace FilePlaceAt(std::size_t index) const;
  // The hits of the entry's file on lines [firstLine, lastLine]: each hit's line, column
  // (from 1) and length in units, in order.
  struct LineHit {
    std::uint64_t line;
    std::uint64_t column;
    std::size_t units;
  };
  std::vector<LineHit> FileHitsOnLines(std::size_t index, std::uint64_t firstLine,
                                       std::uint64_t lastLine) const;
  // The first entry from `start` on (going round to the first entry when `wrap`) whose
  // text, from its file's name on (past the path's last separator), begins with `prefix`,
  // as `same` compares two texts of one length; npos for none. A prefix within the name
  // decides for all the entries of a file at once.
  std::size_t FindPrefix(TextView prefix, std::size_t start, bool wrap,
                         const std::function<bool(TextView, TextView)>& same) const;
  // The memory the list holds.
  std::size_t Bytes() const;
  // The entries of one file that follow each other in the list, [first, end); inOrder when
  // their lines and columns ascend (as a search lists them).
  struct FileRun {
    TextView path;
    std::size_t first = 0, end = 0;
    bool inOrder = true;
  };
  std::vector<FileRun> FileRuns() const;

 private:
  struct LineRecord {
    std::uint64_t number;
    std::uint32_t file;      // into paths_
    std::uint32_t firstHit;  // into columns_
    std::uint64_t text;      // where its text is stored: see StoreText
    std::uint64_t byteStart;  // where the line begins in its file (see HitBatch::Line)
  };
  // The hits from firstHit on are `units` long, up to the next run's firstHit.
  struct LengthRun {
    std::uint32_t firstHit;
    std::uint32_t units;
  };
  std::uint64_t StoreText(TextView text);
  Text LoadText(std::uint64_t text) const;
  std::uint32_t TextUnits(std::uint64_t text) const;
  std::vector<LineRecord>::const_iterator LineOf(std::size_t index) const;
  // The lines of r's file, [first, end).
  std::pair<std::vector<LineRecord>::const_iterator, std::vector<LineRecord>::const_iterator>
  FileLines(std::vector<LineRecord>::const_iterator r) const;
  std::size_t FirstHitOf(std::vector<LineRecord>::const_iterator r) const {
    return r == lines_.end() ? columns_.size() : r->firstHit;
  }
  std::size_t HitLengthOf(std::size_t index) const;

  static constexpr std::size_t kBlockBytes = 1 << 20;
  std::vector<Text> paths_;
  std::vector<engine::Encoding> encodings_;  // each path's
  std::vector<LineRecord> lines_;
  std::vector<std::uint64_t> columns_;
  std::vector<std::string> blocks_;
  std::vector<LengthRun> lengths_;
  std::uint32_t hitLength_ = 0;
  std::size_t bound_ = kMostEntries;
};

}  // namespace pd::search::results
