/*
 * Converts text between UTF-8 and UTF-16, with U+FFFD in place of what is invalid, so no input is
 * refused. FromUtf8 leaves the work to DecodeUtf8, while ToUtf8 encodes character by character
 * after a plain ASCII start.
 */
#include "common/text.h"

#include "common/utf8.h"

namespace pd {

Text FromUtf8(std::string_view s) {
  // A byte gives at most one unit: a surrogate pair takes four bytes.
  Text out(s.size(), u'\0');
  // `true` marks the end of the input: a sequence cut short there gives U+FFFD instead of staying
  // unread.
  Utf8Progress done = DecodeUtf8(reinterpret_cast<const unsigned char*>(s.data()), s.size(),
                                 true, out.data());
  out.resize(done.written);
  return out;
}

std::string ToUtf8(TextView t) {
  // Plain ASCII first (paths mostly are), a byte a unit, without a check per byte.
  std::size_t i = 0;
  while (i < t.size() && t[i] < 0x80) ++i;
  std::string out(i, '\0');
  for (std::size_t k = 0; k < i; ++k) out[k] = static_cast<char>(t[k]);
  if (i == t.size()) return out;
  // Three bytes a unit is the most needed, as a surrogate pair makes four bytes from two units.
  out.reserve(i + 3 * (t.size() - i));
  while (i < t.size()) {
    std::size_t n = CharUnitsAt(t, i);
    // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    char32_t cp = n == 2 ? 0x10000 + ((char32_t(t[i]) - 0xD800) << 10) + (t[i + 1] - 0xDC00) : t[i];
    // A surrogate counted as one unit has no partner, and UTF-8 has no valid form for it.
    if (n == 1 && (IsHighSurrogate(t[i]) || IsLowSurrogate(t[i]))) cp = 0xFFFD;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    i += n;
  }
  return out;
}

}  // namespace pd
