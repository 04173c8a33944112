#pragma once
// The system's per-character upper-case mapping, as one table of 65536 UTF-16 units:
// CaseMode 0 compares texts through it (see FoldTable). Built once, on first use, from
// the platform (CharUpperBuffW per unit on Windows; towupper in the C.UTF-8 locale
// natively).
#include <cstddef>

namespace pd::search::engine {

struct UpperTable {
  char16_t upper[0x10000];
};

const UpperTable& SystemUpperTable();

namespace detail {
// Platform part: fills table[u] with the upper-case unit of u for every unit.
void FillUpperTable(char16_t* table);
}  // namespace detail

}  // namespace pd::search::engine
