// Windows code page: the system's ANSI code page, through the system's own converters.
#include <windows.h>

#include <climits>
#include <stdexcept>

#include "common/codepage.h"

namespace pd::codepage {

namespace {
int CheckedLength(std::size_t n) {
  if (n > static_cast<std::size_t>(INT_MAX)) throw std::length_error("text too long to convert");
  return static_cast<int>(n);
}
}  // namespace

std::string Encode(TextView text) {
  if (text.empty()) return {};
  const auto* src = reinterpret_cast<const wchar_t*>(text.data());
  int srcLen = CheckedLength(text.size());
  int need = WideCharToMultiByte(CP_ACP, 0, src, srcLen, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(need), '\0');
  if (need > 0) WideCharToMultiByte(CP_ACP, 0, src, srcLen, out.data(), need, nullptr, nullptr);
  return out;
}

unsigned SystemCodePage() { return GetACP(); }

bool HasCodePage(unsigned codePage) { return IsValidCodePage(codePage) != 0; }

Text DecodeIn(unsigned codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  int srcLen = CheckedLength(bytes.size());
  int need = MultiByteToWideChar(codePage, 0, bytes.data(), srcLen, nullptr, 0);
  Text out(static_cast<std::size_t>(need), u'\0');
  if (need > 0)
    MultiByteToWideChar(codePage, 0, bytes.data(), srcLen, reinterpret_cast<wchar_t*>(out.data()),
                        need);
  return out;
}

Text Decode(std::string_view bytes) { return DecodeIn(CP_ACP, bytes); }

namespace detail {

int RepresentedWidth(TextView character) {
  const auto* src = reinterpret_cast<const wchar_t*>(character.data());
  int srcLen = static_cast<int>(character.size());
  char buf[16];
  if (GetACP() == CP_UTF8) {
    // UTF-8 represents everything; the converter refuses the default-character query.
    return WideCharToMultiByte(CP_UTF8, 0, src, srcLen, buf, sizeof buf, nullptr, nullptr);
  }
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, src, srcLen, buf, sizeof buf, nullptr,
                              &usedDefault);
  return usedDefault ? 0 : n;
}

}  // namespace detail

}  // namespace pd::codepage
