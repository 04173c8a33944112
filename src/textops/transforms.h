#pragma once
// The clipboard rewrites that work character by character. Pure functions: each takes a
// text and gives a new one; characters compare by value alone.
#include "common/text.h"

namespace pd {

// The text without any character equal to ch.
Text RemoveChar(TextView text, char16_t ch);
// Every run of two or more ch reduced to one ch.
Text CollapseRuns(TextView text, char16_t ch);
// The whole mark, then the text with the mark's first character after every CR LF pair.
Text QuoteLines(TextView text, TextView mark);

// Menu command: collapse ideographic spaces, then spaces, then remove tabs (in that
// order, so spaces that meet only once a tab is gone stay two).
Text CollapseSpacesAndRemoveTabs(TextView text);
// Menu command: remove every CR and every LF.
Text RemoveLineBreaks(TextView text);
// Menu command: quote every line with ">".
Text QuoteWithMark(TextView text);

}  // namespace pd
