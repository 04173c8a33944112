#pragma once
// Windows layer: the program's UTF-16 text seen as the W functions' wchar_t text.
// On Windows both are 16-bit UTF-16, so the views share their storage.
#include <string>
#include <string_view>

#include "common/text.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wchar_t is UTF-16");

namespace pd {

inline std::wstring_view AsWide(TextView t) {
  return {reinterpret_cast<const wchar_t*>(t.data()), t.size()};
}
inline std::wstring ToWide(TextView t) { return std::wstring(AsWide(t)); }
inline TextView AsText(std::wstring_view w) {
  return {reinterpret_cast<const char16_t*>(w.data()), w.size()};
}
inline Text ToText(std::wstring_view w) { return Text(AsText(w)); }

}  // namespace pd
