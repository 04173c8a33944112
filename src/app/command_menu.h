#pragma once
// The command menu's texts, written afresh from the clipboard text at every popup.
#include <array>
#include <cstddef>

#include "common/text.h"

namespace pd {

inline constexpr std::size_t kTargetCount = 11;    // entries of the command array
inline constexpr std::size_t kDisplayChars = 32;   // characters of the text quoted in captions
inline constexpr int kHiddenTarget = 3;            // recent-documents search: never shown
inline constexpr bool IsTargetSeparator(int index) { return index == 4 || index == 9; }

// The first 32 characters of the text, and "…" when it has 32 or more.
Text MakeDisplayText(TextView clipText);

struct MenuCaptions {
  Text header;                               // the greyed entry naming the text
  std::array<Text, kTargetCount> targets;    // "-" for the separator entries
};
MenuCaptions BuildMenuCaptions(TextView clipText);

}  // namespace pd
