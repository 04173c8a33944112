#pragma once
// Plain transcriptions for the differential tests: the line matcher as a loop over
// lines and positions, and the file decoding as whole-file rules.
#include <cstddef>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "search/engine/match_options.h"

namespace pd::search::engine::test {

// Every position j of every line, the part of the line from j as long as the text,
// upper-cased in mode 0, compared with the text. Lines end at CR LF, CR or LF.
// Entries carry the line's first lineTextUnits units.
std::vector<Text> ReferenceSsf(TextView path, TextView fileText, TextView searchText,
                               int caseMode, std::size_t lineTextUnits);

// The entries of a search and each hit's length in its line's units, side by side.
struct HitList {
  std::vector<Text> entries;
  std::vector<std::size_t> lengths;
  bool operator==(const HitList&) const = default;
};

// The same with width and kana found as one when foldWidthKana is set: the text and each
// line are folded one character at a time (a half-width letter with the voicing mark
// after it as one, where a voiced letter exists), then upper-cased in mode 0. A hit
// begins at any place but a mark joined to the letter before it; the line is folded from
// there until the folded text's length is reached, and the hit's length is the number of
// line units that took. With wholeWord, a hit that continues a word on either side (see
// word_kind.h) is left out.
HitList ReferenceSsfHits(TextView path, TextView fileText, TextView searchText, int caseMode,
                         bool foldWidthKana, std::size_t lineTextUnits, bool wholeWord = false);

// A regular expression matched on every line, decoded, by the same PCRE2 as the search's
// (see regex_matcher.h), without a literal filter: what the search must give.
HitList ReferenceRegexHits(TextView path, TextView fileText, TextView pattern,
                           const MatchOptions& options, std::size_t lineTextUnits);

// The whole file decoded by the plain rules, all at once: BOMs; NULs in the first
// sampleBytes: UTF-16 when they read so, else a binary file; a JIS escape before any byte
// above 0x7F (not in a binary file) whose sample the judge finds ISO-2022-JP; otherwise the first non-ASCII byte's
// sample of sampleBytes decides UTF-8, EUC-JP (not in a binary file) or the code page
// (through codepage::Decode).
Text ReferenceDecode(std::string_view bytes, std::size_t sampleBytes);
// Whether those rules find the file binary.
bool ReferenceIsBinary(std::string_view bytes, std::size_t sampleBytes);

}  // namespace pd::search::engine::test
