#include "support/test_store_win.h"

#include <stdexcept>
#include <string>

#include "common/handle_win.h"
#include "common/wide_win.h"

namespace pd::test {

namespace {
Text NewApplicationName() {
  static unsigned counter = 0;
  std::string name = "VORLEN\\PindrakeTest" + std::to_string(GetCurrentProcessId()) + "_" +
                     std::to_string(++counter);
  return Text(name.begin(), name.end());
}
}  // namespace

TestStore::TestStore() : TestStore(NewApplicationName()) {}

TestStore::TestStore(TextView application) : application_(application) {
  RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\" + ToWide(application_)).c_str());
}

TestStore::~TestStore() {
  RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\" + ToWide(application_)).c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, (L"Software\\" + ToWide(application_)).c_str());
  // The vendor key stays: a test program running beside this one may be making its own
  // store under it at this moment, and would find its key deleted under it.
}

void TestStore::WriteRaw(TextView section, TextView key, DWORD type, const void* data,
                         DWORD bytes) const {
  HKEY raw = nullptr;
  std::wstring path = ToWide(SettingsStore(application_).SectionKeyPath(section));
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw,
                      nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("cannot make the test key");
  UniqueHkey hkey(raw);
  if (RegSetValueExW(hkey.get(), ToWide(key).c_str(), 0, type, static_cast<const BYTE*>(data),
                     bytes) != ERROR_SUCCESS)
    throw std::runtime_error("cannot write the test value");
}

std::set<Text> TestStore::ValueNames(TextView section) const {
  std::set<Text> names;
  HKEY raw = nullptr;
  std::wstring path = ToWide(SettingsStore(application_).SectionKeyPath(section));
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS)
    return names;
  UniqueHkey hkey(raw);
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD length = 256;
    if (RegEnumValueW(hkey.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    names.insert(ToText(std::wstring_view(name, length)));
  }
  return names;
}

}  // namespace pd::test
