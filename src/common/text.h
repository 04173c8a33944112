#pragma once
// The program's text: UTF-16 on every platform. A "character" of the rules that count
// characters is one UTF-16 unit; the byte-width rules take a surrogate pair as one.
#include <cstddef>
#include <string>
#include <string_view>

namespace pd {

using Text = std::u16string;
using TextView = std::u16string_view;

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Number of UTF-16 units of the character that starts at i: 2 for a surrogate pair, else 1.
inline std::size_t CharUnitsAt(TextView text, std::size_t i) {
  return (i + 1 < text.size() && IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1])) ? 2 : 1;
}

// Converts UTF-8 to the program's text and back (tests and tools speak UTF-8).
Text FromUtf8(std::string_view utf8);
std::string ToUtf8(TextView text);

}  // namespace pd
