#pragma once
// The readings of a sample that starts at a file's first non-ASCII byte, weighed against
// each other: UTF-8, EUC-JP and Shift-JIS (the code page). Each reading counts what it
// can't read; a few broken characters are a writer that cut one at a byte limit, not a
// verdict. A character cut at the sample's end is no evidence either way.
#include <cstddef>

namespace pd::search::engine {

// UTF-8, when it reads at least one multi-byte sequence and breaks on at most one
// sequence in 32, unless every non-ASCII byte lies in A1-DF (so that Shift-JIS reads them
// all as half-width katakana) and the characters fall where no text is written so: in
// U+0700-07FF (Syriac, Thaana, N'Ko), or in two scripts of Greek, Cyrillic, Armenian,
// Hebrew and Arabic at once.
bool SampleReadsAsUtf8(const unsigned char* p, std::size_t n);

// EUC-JP (pairs of A1-FE, 8E and A1-DF, 8F and two of A1-FE), when at most one
// character in 32 is broken and its Shift-JIS reading is implausible: a byte of a
// character lies outside A1-DF (which Shift-JIS would read as half-width katakana), or
// half the characters at least are kana (rows A4 and A5), or, with no broken character,
// the half-width reading is implausible (see HalfWidthReadingPlausible).
bool SampleIsEucJp(const unsigned char* p, std::size_t n);

// Whether the Shift-JIS reading of bytes of A1-DF between ASCII reads as half-width
// katakana text, which comes as words with their voicing marks and long-vowel signs.
// Implausible: more marks after letters that take none (or after no letter) than words
// that bear them out, two such at least; or, with no mark and no long-vowel sign at all,
// four runs or more (each run even, as EUC-JP pairs are): letters in pairs between ASCII.
bool HalfWidthReadingPlausible(const unsigned char* p, std::size_t n);

}  // namespace pd::search::engine
