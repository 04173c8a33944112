/*
 * Trims a text and cuts it into lines by code-page byte width, in one pass over whole characters.
 */
#include "textops/wrap.h"

#include "common/codepage.h"
#include "common/strings.h"

namespace pd {

Text TrimForWrap(TextView text) {
  Text t(text);
  CutAtNul(t);
  std::size_t keep = t.find_last_not_of(u' ');
  // npos means the text is empty or all spaces, so nothing is kept.
  t.resize(keep == Text::npos ? 0 : keep + 1);
  return t;
}

std::size_t LenA(TextView text) { return codepage::ByteWidth(text); }

Text WrapAtBytes(TextView text, std::size_t lineBytes) {
  Text out;
  out.reserve(text.size() + 2 * (text.size() / 35 + 1));
  std::size_t lineStart = 0, lineWidth = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = CharUnitsAt(text, i);
    // Widths add up character by character, so the running sum is the line's measure.
    lineWidth += static_cast<std::size_t>(codepage::CharByteWidth(text.substr(i, n)));
    i += n;
    // Tested after the character is added, so a line can pass the limit: at 69 bytes, a two-byte
    // character closes it at 71.
    if (lineWidth >= lineBytes) {
      out.append(text.substr(lineStart, i - lineStart));
      out += u"\r\n";
      lineStart = i;
      lineWidth = 0;
    }
  }
  out.append(text.substr(lineStart));
  out += u"\r\n";
  return out;
}

}  // namespace pd
