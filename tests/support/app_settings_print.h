// How a failed check shows the program's settings.
#pragma once
#include <ostream>

#include "common/app_settings.h"

namespace pd {

inline void PrintTo(const AppSettings& s, std::ostream* os) {
  *os << "{kind " << s.editorKind << ", program \"" << ToUtf8(s.editorProgram) << "\", arguments \""
      << ToUtf8(s.editorArguments) << "\", hot key 0x" << std::hex << s.hotKey << std::dec
      << ", notice " << s.noHitNotice << "}";
}

}  // namespace pd
