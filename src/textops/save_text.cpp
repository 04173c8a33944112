/*
 * Picks one encoding for the whole text, so a file never mixes two.
 */
#include "textops/save_text.h"

#include "common/codepage.h"

namespace pd {

std::string SaveFileBytes(TextView text) {
  if (codepage::CanRepresent(text)) return codepage::Encode(text);
  return "\xEF\xBB\xBF" + ToUtf8(text);
}

}  // namespace pd
