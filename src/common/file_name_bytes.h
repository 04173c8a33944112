#pragma once
// File names as the POSIX calls see them: bytes that are usually UTF-8 but need not be.
// A byte that is not part of a valid UTF-8 sequence is carried as the lone low surrogate
// U+DC80 + (byte - 0x80), so that any name read from the system can be opened again:
// bytes -> Text -> bytes gives back the very bytes.
#include <string>
#include <string_view>

#include "common/text.h"

namespace pd {

// Valid UTF-8 decodes as FromUtf8 does; each other byte (0x80..0xFF) becomes U+DC80..U+DCFF.
Text FromFileNameBytes(std::string_view bytes);
// A lone U+DC80..U+DCFF gives its byte back; everything else is written as ToUtf8 writes it.
std::string ToFileNameBytes(TextView text);

}  // namespace pd
