#include "common/text.h"

namespace pd {

Text FromUtf8(std::string_view s) {
  Text out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (b < 0x80) {
      cp = b;
    } else {
      std::size_t need = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
      if (need && i + need <= s.size()) {
        char32_t v = b & (0x7F >> need);
        bool ok = true;
        for (std::size_t k = 1; k < need; ++k) {
          unsigned char c = static_cast<unsigned char>(s[i + k]);
          if ((c & 0xC0) != 0x80) { ok = false; break; }
          v = (v << 6) | (c & 0x3F);
        }
        bool overlong = (need == 3 && v < 0x800) || (need == 4 && (v < 0x10000 || v > 0x10FFFF));
        if (ok && !overlong && !(v >= 0xD800 && v <= 0xDFFF)) { cp = v; len = need; }
      }
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string ToUtf8(TextView t) {
  std::string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size();) {
    std::size_t n = CharUnitsAt(t, i);
    char32_t cp = n == 2 ? 0x10000 + ((char32_t(t[i]) - 0xD800) << 10) + (t[i + 1] - 0xDC00) : t[i];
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
