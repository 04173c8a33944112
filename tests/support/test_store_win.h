#pragma once
// A settings store of one test's own: application "VORLEN\PindrakeTest<pid>_<n>", removed
// with all its values at the end, so the program's own settings are never touched.
#include <windows.h>

#include <set>

#include "common/settings_store_win.h"

namespace pd::test {

class TestStore {
 public:
  TestStore();
  // Uses an application name given (by a parent test process); removes it all the same.
  explicit TestStore(TextView application);
  ~TestStore();
  TestStore(const TestStore&) = delete;
  TestStore& operator=(const TestStore&) = delete;

  const Text& Application() const { return application_; }
  // A store object of its own on the same values, as a new program would have.
  SettingsStore Fresh() const { return SettingsStore(application_); }

  // Writes a value of any type, bypassing the store.
  void WriteRaw(TextView section, TextView key, DWORD type, const void* data, DWORD bytes) const;
  // The value names of a section, read from the registry.
  std::set<Text> ValueNames(TextView section) const;

 private:
  Text application_;
};

}  // namespace pd::test
