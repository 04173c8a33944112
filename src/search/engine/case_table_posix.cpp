// Native upper-case mapping: towupper in the C.UTF-8 locale, one unit to one unit.
// Surrogate units and units whose upper case falls outside the 16-bit range map to
// themselves, as the per-unit system mapping does on Windows.
#include <locale.h>
#include <wctype.h>

#include "search/engine/case_table.h"

namespace pd::search::engine::detail {

void FillUpperTable(char16_t* table) {
  locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  for (unsigned u = 0; u < 0x10000; ++u) {
    unsigned up = u;
    if (u >= 0xD800 && u <= 0xDFFF) {
      up = u;
    } else if (loc) {
      up = static_cast<unsigned>(towupper_l(static_cast<wint_t>(u), loc));
    } else if (u >= 'a' && u <= 'z') {
      up = u - 0x20;
    }
    table[u] = static_cast<char16_t>(up < 0x10000 ? up : u);
  }
  if (loc) freelocale(loc);
}

}  // namespace pd::search::engine::detail
