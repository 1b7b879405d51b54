// UTF-8, the one codec of the program: the text of listings, of calendars, of the printer file
// and of the terminal is UTF-8, the title files' is code page 437 (platform/pure/Cp437.h, which
// goes through here).
#pragma once

#include <string>
#include <string_view>

namespace kdl {

// UTF-8 as code points; a byte that does not start a well-formed sequence (a sequence broken
// off or cut at the end, an overlong form, a surrogate, beyond U+10FFFF) stands for U+FFFD and
// only itself.
std::u32string DecodeUtf8(std::string_view text);

// A code point as UTF-8, at the end of `out`; a surrogate or what lies beyond U+10FFFF, which
// have no UTF-8 form, as U+FFFD.
void AppendUtf8(std::string& out, char32_t ch);

// Whether a byte continues a sequence rather than starts a character: text cut before such a
// byte splits a character.
constexpr bool IsUtf8Continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace kdl
