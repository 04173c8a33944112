#pragma once
// A hit's columns counted in its line as the file holds it. An entry carries only the first
// 16,384 units of a long line, so the characters and code-page bytes before a hit past them
// can't be counted in the entry: the line is read again from the file, decoded as the
// search decoded it, and counted as it goes (nothing of it is kept).
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/text.h"
#include "search/engine/byte_source.h"
#include "search/results/editor_command.h"

namespace pd::search::results {

// The columns of the hit at `column` (from 1, in UTF-16 units) of line `line` (from 1) of
// the file, whose line begins with `lineTextStart` (the entry's line text). Nothing when the
// file can't be read, no longer holds that line so (it changed since the search), or the
// hit lies within the entry's text (it is counted there).
// `blockBytes`: how many bytes are read and decoded at a time (tests make it small).
std::optional<EditorColumns> ColumnsInFile(engine::ByteSource& file, std::uint64_t line, std::uint64_t column,
                                           TextView lineTextStart, std::size_t blockBytes = 64 * 1024);

}  // namespace pd::search::results
