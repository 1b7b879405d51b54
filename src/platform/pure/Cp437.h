// Code page 437, the character set of the screen, the title files and the printer.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "records/Utf8.h"  // AppendUtf8, through which the table goes

namespace kdl {

extern const std::array<char32_t, 256> Cp437ToUnicode;

// The code page 437 code of a Unicode character, if it has one. ASCII maps to itself; the
// graphic glyphs of 1-31 and 127 map back to their codes.
std::optional<unsigned char> UnicodeToCp437(char32_t ch);

// Code page 437 text as UTF-8, every byte through the screen table (0 becomes a blank).
std::string Cp437ToUtf8(std::string_view text);
void AppendCp437AsUtf8(std::string& out, std::string_view text);

}  // namespace kdl
