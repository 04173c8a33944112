#pragma once
// The per-user string settings: HKEY_CURRENT_USER\Software\<application>\<section>, one
// REG_SZ value per key. Reading never fails (a missing or unusable value gives the
// caller's default); writing reports failure only in its result, so callers may ignore it.
#include <string_view>

#include "common/text.h"

namespace pd {

// Pindrake's own application name.
inline constexpr TextView kPindrakeApplication = u"VORLEN\\Pindrake";

class SettingsStore {
 public:
  // Values longer than this many characters count as missing.
  static constexpr std::size_t kMaxValueLength = 32 * 1024;

  explicit SettingsStore(TextView application = kPindrakeApplication);

  const Text& Application() const { return application_; }
  // The registry key of a section, below HKEY_CURRENT_USER.
  Text SectionKeyPath(TextView section) const;

  // The stored text, or defaultValue when there is none, it is not a string or too long.
  Text Get(TextView section, TextView key, TextView defaultValue = {}) const;
  // Stores the text; false when the store can't be written.
  bool Set(TextView section, TextView key, TextView value) const;

  // Integers are stored as their decimal text; a value that is not one gives defaultValue.
  int GetInt(TextView section, TextView key, int defaultValue = 0) const;
  bool SetInt(TextView section, TextView key, int value) const;

 private:
  Text application_;
};

// The decimal integer that a stored text holds (blanks around it allowed), if any.
bool ParseStoredInt(TextView text, int& value);

}  // namespace pd
