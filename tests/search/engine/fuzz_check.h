#pragma once
// One fuzz input, checked against the reference: byte 0 picks the case mode and the
// buffer sizes, byte 1 the search text's length n and whether width and kana are found as
// one, the next n bytes are the search text (UTF-8), the rest is the file. Gives an empty text when the matcher agrees, else what
// differed.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pd::search::engine::test {

std::string CheckFuzzInput(const std::uint8_t* data, std::size_t size);

}  // namespace pd::search::engine::test
