// Windows upper-case mapping: the system's own, asked once per UTF-16 unit.
#include <windows.h>

#include "search/engine/case_table.h"

namespace pd::search::engine::detail {

void FillUpperTable(char16_t* table) {
  for (unsigned u = 0; u < 0x10000; ++u) {
    wchar_t c = static_cast<wchar_t>(u);
    // Lone surrogates stay as they are; CharUpperBuffW maps one unit to one unit.
    if (u < 0xD800 || u > 0xDFFF) CharUpperBuffW(&c, 1);
    table[u] = static_cast<char16_t>(c);
  }
}

}  // namespace pd::search::engine::detail
