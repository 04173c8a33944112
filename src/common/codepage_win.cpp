// Windows code page: the system's ANSI code page, through the system's own converters.
#include <windows.h>

#include <climits>
#include <stdexcept>

#include "common/codepage.h"
#include "common/codepage_shift_jis.h"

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

namespace {

Text Convert(unsigned codePage, DWORD flags, std::string_view bytes) {
  if (bytes.empty()) return {};
  int srcLen = CheckedLength(bytes.size());
  int need = MultiByteToWideChar(codePage, flags, bytes.data(), srcLen, nullptr, 0);
  Text out(static_cast<std::size_t>(need), u'\0');
  if (need > 0)
    MultiByteToWideChar(codePage, flags, bytes.data(), srcLen,
                        reinterpret_cast<wchar_t*>(out.data()), need);
  return out;
}

// The converter reads a Shift-JIS place without a character as the default character
// U+30FB, which is also the real "・" (81 45); only the strict conversion tells them apart.
// Such a place becomes one U+FFFD, the rest is the converter's own reading.
Text DecodeShiftJis(std::string_view bytes) {
  Text strict = Convert(kShiftJis, MB_ERR_INVALID_CHARS, bytes);
  if (!strict.empty() || bytes.empty()) return strict;
  auto placeIsEmpty = [](char lead, char trail) {
    const char pair[2] = {lead, trail};
    wchar_t unit[2];
    return MultiByteToWideChar(kShiftJis, MB_ERR_INVALID_CHARS, pair, 2, unit, 2) == 0;
  };
  Text out;
  std::size_t run = 0;  // start of the bytes the converter reads as they are
  for (std::size_t i = 0; i < bytes.size();) {
    if (!IsShiftJisLead(static_cast<unsigned char>(bytes[i])) || i + 1 == bytes.size()) {
      ++i;
      continue;
    }
    if (IsShiftJisTrail(static_cast<unsigned char>(bytes[i + 1])) &&
        placeIsEmpty(bytes[i], bytes[i + 1])) {
      out += Convert(kShiftJis, 0, bytes.substr(run, i - run));
      out.push_back(u'\xFFFD');
      run = i + 2;
    }
    // A lead byte takes the byte after it in any case (a byte that is no trail is no
    // lead either, so the next character begins after it all the same).
    i += 2;
  }
  out += Convert(kShiftJis, 0, bytes.substr(run));
  return out;
}

}  // namespace

Text DecodeIn(unsigned codePage, std::string_view bytes) {
  if (codePage == kShiftJis) return DecodeShiftJis(bytes);
  return Convert(codePage, 0, bytes);
}

Text Decode(std::string_view bytes) { return DecodeIn(GetACP(), bytes); }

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
