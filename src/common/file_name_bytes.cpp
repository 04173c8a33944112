#include "common/file_name_bytes.h"

#include "common/utf8.h"

namespace pd {

namespace {

constexpr char16_t kEscapeFirst = 0xDC80;
constexpr char16_t kEscapeLast = 0xDCFF;

}  // namespace

Text FromFileNameBytes(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  // A byte gives at most one unit: a surrogate pair takes four bytes.
  Text out(n, u'\0');
  char16_t* o = out.data();
  std::size_t i = 0;
  while (i < n) {
    // The valid run from i decodes in one go; the byte that ends it is escaped.
    std::size_t end = i;
    int len = 0;
    while (end < n && (len = Utf8SequenceLength(p + end, n - end)) > 0)
      end += static_cast<std::size_t>(len);
    o += DecodeUtf8(p + i, end - i, true, o).written;
    if (end < n) *o++ = static_cast<char16_t>(kEscapeFirst + (p[end] - 0x80));
    i = end + 1;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

std::string ToFileNameBytes(TextView t) {
  // Without surrogates nothing is escaped: the name is its UTF-8.
  bool surrogates = false;
  for (char16_t u : t) surrogates |= u >= 0xD800 && u <= 0xDFFF;
  if (!surrogates) return ToUtf8(t);
  std::string out;
  out.reserve(t.size());
  std::size_t start = 0;  // the start of the run that is plain text
  for (std::size_t i = 0; i < t.size();) {
    std::size_t units = CharUnitsAt(t, i);
    if (units == 1 && t[i] >= kEscapeFirst && t[i] <= kEscapeLast) {
      out += ToUtf8(t.substr(start, i - start));
      out.push_back(static_cast<char>(t[i] - kEscapeFirst + 0x80));
      start = i + 1;
    }
    i += units;
  }
  out += ToUtf8(t.substr(start));
  return out;
}

}  // namespace pd
