#pragma once
// What the line matcher's decoding scan knows of its window (see line_matcher.h), shared
// by the matcher's own files: the raw scan hands a file over to it, and ReportHits
// compares the open places of a long line on. Only those files include this.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/text.h"
#include "search/engine/line_matcher.h"
#include "search/engine/line_starts.h"
#include "search/engine/word_kind.h"

namespace pd::search::engine {

// A place of a long line where a hit may begin: the line's folded units from there on
// match the text's as far as they have been compared.
struct LineMatcher::OpenHit {
  std::uint64_t folded;  // where it begins among the line's folded units
  std::uint64_t column;  // and among its units, from 0
};

// What one scan knows about the window: scratch_.units[0, len) is the decoded text not yet done
// with; position 0 lies on line `lineNo`, `lineColBase` units after that line's start.
struct LineMatcher::FileState {
  HitSink* sink = nullptr;
  std::size_t len = 0;
  std::size_t scanFrom = 0;  // units before this hold no line start
  std::uint64_t lineNo = 1;
  std::uint64_t lineColBase = 0;
  Text head;  // the line's first units, when the line began before the window
  // The kind of the character before the window's first unit, when the line began
  // before the window (whole words are told by it); Other at a line start.
  WordKind kindBefore = WordKind::Other;
  // A line longer than the window searched by the text's first units: the line's folded
  // units before the window, how far the open places are compared, and those places.
  std::uint64_t foldedBase = 0;
  std::uint64_t comparedTo = 0;
  std::vector<OpenHit> open;  // ascending
  // Where the lines begin in the bytes, and the encoding read so far. UTF-16 has two bytes
  // a unit: its places are reckoned from the units (`consumed` bytes read for `produced`
  // units, `unitsBefore` of them before the window). Other encodings have their line ends
  // found in the bytes (`starts`, from lineNo on).
  LineStarts starts;
  Encoding encoding = Encoding::Undecided;
  std::uint64_t consumed = 0, produced = 0, unitsBefore = 0;
  std::uint64_t lineByte = 0;  // where line lineNo begins, once it began before the window
  bool Utf16() const { return encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be; }
  // Where line `line` begins, which begins at unit `at` of the window (line lineNo may have
  // begun before it).
  std::uint64_t LineByte(std::uint64_t line, std::size_t at) const {
    if (line == lineNo && lineColBase) return lineByte;
    if (Utf16()) return consumed - 2 * produced + 2 * (unitsBefore + at);
    return starts.StartOf(line);
  }
};

}  // namespace pd::search::engine
