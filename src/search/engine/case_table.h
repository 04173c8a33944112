#pragma once
// The system's per-character upper-case mapping, as one table of 65536 UTF-16 units:
// CaseMode 0 compares texts through it. Built once, on first use, from the platform
// (CharUpperBuffW per unit on Windows; towupper in the C.UTF-8 locale natively).
#include <cstddef>

namespace pd::search::engine {

struct UpperTable {
  char16_t upper[0x10000];
  // True when 'a'..'z' map to 'A'..'Z' and every other ASCII unit to itself, which lets
  // the folding take 8 ASCII units at a time.
  bool asciiPlain;
};

const UpperTable& SystemUpperTable();

// Replaces each of n units by its upper-case unit (dst may equal src).
void FoldUpper(const UpperTable& table, const char16_t* src, std::size_t n, char16_t* dst);

namespace detail {
// Platform part: fills table[u] with the upper-case unit of u for every unit.
void FillUpperTable(char16_t* table);
}  // namespace detail

}  // namespace pd::search::engine
