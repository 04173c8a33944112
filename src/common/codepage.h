#pragma once
// The one place that converts between the program's UTF-16 text and the system's
// multibyte code page: the ANSI code page on Windows (Shift-JIS, 932, on the systems the
// program is made for), CP932 through iconv in the native build; and from any other code
// page the platform converts, given by its number.
#include <cstddef>
#include <string>
#include <string_view>

#include "common/text.h"

namespace pd::codepage {

// Text to code-page bytes; a character the code page lacks becomes its default character.
std::string Encode(TextView text);
// Code-page bytes to text. In Shift-JIS (932) a lead and a trail byte whose place holds
// no character read as one U+FFFD on every platform (see codepage_shift_jis.h).
Text Decode(std::string_view bytes);
// True when Encode loses nothing: the text comes back from its code-page bytes unchanged.
bool CanRepresent(TextView text);

// Bytes that one character (one unit, or one surrogate pair) takes in the code page.
// A character the code page cannot represent counts as two bytes.
int CharByteWidth(TextView character);
// Bytes that the whole text takes, character by character as above. Linear in the text.
std::size_t ByteWidth(TextView text);

// The number of the system's code page (932 in the native build).
unsigned SystemCodePage();
// Whether the platform has a converter for code page `codePage`.
bool HasCodePage(unsigned codePage);
// Bytes of code page `codePage` to text, through the platform's converter for it (which
// must exist: see HasCodePage). The system code page decodes as Decode does.
Text DecodeIn(unsigned codePage, std::string_view bytes);

namespace detail {
// Platform part: the bytes of one character, or 0 when the code page can't represent it.
int RepresentedWidth(TextView character);
}  // namespace detail

}  // namespace pd::codepage
