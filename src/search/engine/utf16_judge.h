#pragma once
// Whether a sample from the start of a file that holds NULs is UTF-16 without a mark.
#include <cstddef>

#include "search/engine/encoding_judge.h"

namespace pd::search::engine {

// The byte order whose reading the sample's NULs and units bear out, Undecided when
// neither does. A reading is taken when
// - its units' high halves hold two NULs at least and twice as many as the low halves
//   (text of the Latin letters has one in almost every unit; Japanese text in its line
//   ends, blanks and digits, while a NUL-separated list of names falls in either half);
// - it has a line end (U+000A or U+000D), or half of its units at least are of the
//   first 256 (a one-line text of Latin letters);
// - at most one unit in 64 is a stray: U+0000, a control other than TAB, LF, VT, FF and
//   CR, a lone surrogate, U+FFFE or U+FFFF, or a unit whose high byte is a CR or an LF,
//   which is how a one-byte text's line ends read. A BEL or a ^Z in a text is no verdict;
//   a one-byte text read so has one in each line.
// A high surrogate cut by the sample's end is no stray.
Encoding Utf16Reading(const unsigned char* p, std::size_t n);

}  // namespace pd::search::engine
