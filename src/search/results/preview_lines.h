#pragma once
// The lines around a hit, read again from its file for the results window's preview: the
// hit's line in the middle (shifted at the file's start or end), each line decoded by the
// engine's decoder in the encoding the search read the file in, with its number.
//
// Only bytes near the hit are read: at most kBytesBefore before its line's start and
// kBytesAfter from there (more, up to kMostHitLineBytes, for a hit far into a long line),
// so a hit deep in a huge file costs what one in a small file does. Line starts are found
// in the bytes, which is safe in every encoding read here: a CR or LF byte is never part of
// a character in Shift-JIS, EUC-JP, UTF-8 or ISO-2022-JP, and UTF-16 is read in units
// aligned to the file's start. ISO-2022-JP keeps its set across line ends: the set at the
// first line read is the one the last escape before it names (looked for up to
// kIsoLookBack bytes back); with none, ASCII, where RFC 1468 text is at every line end.
//
// A line longer than the pane shows is cut with 「…」; the hit's line is cut so that the
// hit stays in view.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/text.h"
#include "search/engine/byte_source.h"
#include "search/engine/encoding_judge.h"
#include "search/results/hit_mark.h"
#include "search/results/result_list.h"

namespace pd::search::results {

inline constexpr std::size_t kBytesBefore = 32u << 10;
inline constexpr std::size_t kBytesAfter = 128u << 10;
inline constexpr std::size_t kMostHitLineBytes = 16u << 20;
inline constexpr std::size_t kIsoLookBack = 1u << 20;

struct PreviewRequest {
  std::uint64_t lineByte = 0;  // where the hit's line begins in the file
  std::uint64_t line = 1;      // its number
  engine::Encoding encoding = engine::Encoding::Undecided;
  std::size_t rows = 9;          // how many lines the pane holds
  std::uint64_t column = 1;      // the hit's column (from 1), kept in view
  std::size_t hitUnits = 0;      // its length
  std::size_t widthUnits = 400;  // the most units a line shows
  // The line's text as the search found it (its first units): when the file's line differs
  // the file has changed since. Empty: not checked.
  TextView expected;
};

struct PreviewLine {
  std::uint64_t number = 0;
  Text text;  // as shown, 「…」 marks included
  // Shown unit i is the line's unit i - shift (where i >= lead): lead is 1 when the line is
  // cut before what is shown.
  std::int64_t shift = 0;
  std::size_t lead = 0;
};

struct Preview {
  enum class Status { Shown, Changed, Unreadable, NoPlace };
  Status status = Status::Unreadable;
  std::vector<PreviewLine> lines;
  std::size_t hitRow = 0;  // the hit's line among `lines`
  bool marked = false;     // the file begins with its encoding's byte-order mark
};

Preview ReadPreview(engine::ByteSource& file, const PreviewRequest& request);

// The shown column (from 0) of a line's unit `column` (from 1), or -1 when it is cut off.
std::int64_t ShownColumn(const PreviewLine& line, std::uint64_t column);

// The shown units of the hits among `hits` that lie on the line, in order; a hit cut
// off by a 「…」 is marked as far as it shows.
std::vector<TextRange> PreviewMarks(const PreviewLine& line,
                                    const std::vector<ResultList::LineHit>& hits);

// The pane's header: the path, the encoding's name and the file's hits in the list.
Text PreviewHeader(TextView path, TextView encodingName, std::size_t fileHits);

// The encoding's name as the pane's header shows it: 「Shift-JIS」「UTF-8 (BOM)」…
Text EncodingName(engine::Encoding encoding, bool marked);

// The text the pane shows instead of lines for a status other than Shown.
Text PreviewMessage(Preview::Status status);

}  // namespace pd::search::results
