/*
 * String settings are read from and written to the registry, with the section's key opened anew at
 * each call. Reading opens only a key that exists, while writing creates it when needed. Integers
 * take the same way as text: SetInt writes digits through Set, and GetInt passes what Get finds to
 * ParseStoredInt.
 */
#include "common/settings_store_win.h"

#include <windows.h>

#include <charconv>
#include <string>

#include "common/handle_win.h"
#include "common/strings.h"
#include "common/wide_win.h"

namespace pd {

namespace {

// Creating also makes the missing keys above the last one. The caller sees a failure only as an
// empty handle, without its status.
UniqueHkey OpenSection(const std::wstring& path, REGSAM access, bool create) {
  HKEY key = nullptr;
  LSTATUS status =
      create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               access, nullptr, &key, nullptr)
             : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &key);
  return UniqueHkey(status == ERROR_SUCCESS ? key : nullptr);
}

}  // namespace

SettingsStore::SettingsStore(TextView application) : application_(application) {}

Text SettingsStore::SectionKeyPath(TextView section) const {
  return u"Software\\" + application_ + u"\\" + Text(section);
}

Text SettingsStore::Get(TextView section, TextView key, TextView defaultValue) const {
  UniqueHkey hkey = OpenSection(ToWide(SectionKeyPath(section)), KEY_QUERY_VALUE, false);
  if (!hkey) return Text(defaultValue);
  std::wstring name = ToWide(key);
  // In bytes, with room for the final NUL: (32768 + 1) * 2 = 65538.
  constexpr DWORD kMaxBytes = (kMaxValueLength + 1) * sizeof(wchar_t);
  // The value may change between asking its size and reading it; try again a few times.
  for (int attempt = 0; attempt < 3; ++attempt) {
    DWORD type = 0, bytes = 0;
    // Without a buffer, this call asks for the type and the size alone.
    if (RegQueryValueExW(hkey.get(), name.c_str(), nullptr, &type, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        type != REG_SZ || bytes > kMaxBytes)
      return Text(defaultValue);
    // One spare unit: a stored string need not end in its NUL.
    std::wstring buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    // Sizes go in and out in bytes: a stored "ab" with its NUL takes 6, so the buffer has 4 units
    // and offers 8.
    DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    LSTATUS status = RegQueryValueExW(hkey.get(), name.c_str(), nullptr, &type,
                                      reinterpret_cast<BYTE*>(buffer.data()), &got);
    // The value has grown since its size was asked; the next round asks again, and after the third
    // the default is given.
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS || type != REG_SZ || got > kMaxBytes) return Text(defaultValue);
    std::wstring_view read(buffer.data(), got / sizeof(wchar_t));
    // With no NUL, find gives npos and substr keeps the whole text; otherwise all from the first
    // NUL on is dropped.
    return ToText(read.substr(0, read.find(L'\0')));
  }
  return Text(defaultValue);
}

bool SettingsStore::Set(TextView section, TextView key, TextView value) const {
  if (value.size() > kMaxValueLength) return false;  // it could never be read back
  UniqueHkey hkey = OpenSection(ToWide(SectionKeyPath(section)), KEY_SET_VALUE, true);
  if (!hkey) return false;
  std::wstring name = ToWide(key);
  std::wstring data = ToWide(value);
  // The size of a REG_SZ value counts its final NUL: "12" is written as 6 bytes.
  return RegSetValueExW(hkey.get(), name.c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

int SettingsStore::GetInt(TextView section, TextView key, int defaultValue) const {
  int value = 0;
  // A missing value comes from Get as an empty text, which ParseStoredInt refuses, so it too ends
  // in the default.
  return ParseStoredInt(Get(section, key), value) ? value : defaultValue;
}

bool SettingsStore::SetInt(TextView section, TextView key, int value) const {
  return Set(section, key, DecimalText(value));
}

// The whole text between the blanks must be a number that fits an int: " +7 " gives 7, "12a" is
// refused. On failure `value` is left untouched.
bool ParseStoredInt(TextView text, int& value) {
  std::size_t first = text.find_first_not_of(u' ');
  std::size_t last = text.find_last_not_of(u' ');
  if (first == TextView::npos) return false;
  std::string ascii;
  for (char16_t c : text.substr(first, last - first + 1)) {
    // Must come before the narrowing, which would turn U+0131 into 0x31, the digit "1".
    if (c > 0x7F) return false;
    ascii += static_cast<char>(c);
  }
  // std::from_chars takes a minus but no plus.
  if (!ascii.empty() && ascii[0] == '+') ascii.erase(0, 1);
  int parsed = 0;
  auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), parsed);
  if (error != std::errc() || end != ascii.data() + ascii.size() || ascii.empty()) return false;
  value = parsed;
  return true;
}

}  // namespace pd
