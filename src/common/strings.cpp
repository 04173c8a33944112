#include "common/strings.h"

namespace pd {

void CutAtNul(Text& text) {
  std::size_t nul = text.find(u'\0');
  if (nul != Text::npos && nul > 0) text.resize(nul);
}

}  // namespace pd
