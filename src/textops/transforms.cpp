/*
 * Rewrites text in single passes into a fresh string; the menu commands at the end only chain the
 * general functions or fix their arguments.
 */
#include "textops/transforms.h"

namespace pd {

Text RemoveChar(TextView text, char16_t ch) {
  Text out;
  out.reserve(text.size());
  for (char16_t c : text)
    if (c != ch) out.push_back(c);
  return out;
}

Text CollapseRuns(TextView text, char16_t ch) {
  Text out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Of a run only its last member is kept; the last character has no successor.
    bool nextIsCh = i + 1 < text.size() && text[i + 1] == ch;
    // For "a", two spaces and "b" with ch a space, index 1 is skipped because index 2 matches, and
    // index 2 is kept.
    if (!(text[i] == ch && nextIsCh)) out.push_back(text[i]);
  }
  return out;
}

Text QuoteLines(TextView text, TextView mark) {
  Text out(mark);
  out.reserve(mark.size() + text.size() + text.size() / 8);
  for (std::size_t p = 0; p < text.size();) {
    // Only a full CR LF pair is followed by the mark; a lone CR or LF is copied as it is. With
    // ">", a text ending in CR LF ends in a bare ">".
    if (text[p] == u'\r' && p + 1 < text.size() && text[p + 1] == u'\n') {
      out += u"\r\n";
      if (!mark.empty()) out.push_back(mark[0]);
      p += 2;
    } else {
      out.push_back(text[p]);
      ++p;
    }
  }
  return out;
}

Text CollapseSpacesAndRemoveTabs(TextView text) {
  Text t = CollapseRuns(text, u'\u3000');
  t = CollapseRuns(t, u' ');
  return RemoveChar(t, u'\t');
}

Text RemoveLineBreaks(TextView text) { return RemoveChar(RemoveChar(text, u'\r'), u'\n'); }

Text QuoteWithMark(TextView text) { return QuoteLines(text, u">"); }

}  // namespace pd
