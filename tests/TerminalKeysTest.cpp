// The mapping from what curses reads to the program's keys.
#include <curses.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/TerminalKeys.h"

namespace kdl {
namespace {

// An extended key is two bytes, a NUL and then the scan code, so Ext(72) holds 0 and 72. The
// braces matter: with parentheses the NUL would be taken as a count of zero and the string would
// be empty.
std::string Ext(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}
// Here the parentheses matter: braces would give two characters, 1 and the code. Codes above 127,
// such as 225, keep their byte value through the cast even where char is signed.
std::string Char(int code) {
  return std::string(1, static_cast<char>(code));
}

// The result says how to read ch: with OK it is a character, with KEY_CODE_YES a curses key code,
// and with ERR there is no input.
struct KeyCase {
  const char* what;
  int result;
  unsigned int ch;
  // No value means that the input yields no key, which is not the same as an empty string.
  std::optional<std::string> expected;
};

class CursesKey : public testing::TestWithParam<KeyCase> {};

TEST_P(CursesKey, Translates) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(TranslateCursesKey(c.result, c.ch), c.expected) << c.what;
}

// Several inputs share one key: 13, 10 and KEY_ENTER all give 13, while 8, 127 and KEY_BACKSPACE
// all give 8. A lone 0 must give nothing, since a leading NUL marks the two-byte keys.
const KeyCase OrdinaryKeys[] = {
    {"letter", OK, 'a', "a"},
    {"capital", OK, 'Z', "Z"},
    {"space", OK, ' ', " "},
    {"digit", OK, '7', "7"},
    {"tilde", OK, '~', "~"},
    {"carriage return is Return", OK, 13, Char(13)},
    {"line feed is Return", OK, 10, Char(13)},
    {"keypad Enter is Return", KEY_CODE_YES, KEY_ENTER, Char(13)},
    {"lone Esc", OK, 27, Char(27)},
    {"control H is Backspace", OK, 8, Char(8)},
    {"DEL is Backspace", OK, 127, Char(8)},
    {"curses Backspace", KEY_CODE_YES, KEY_BACKSPACE, Char(8)},
    {"Tab", OK, 9, Char(9)},
    {"control C reaches the program as a key", OK, 3, Char(3)},
    {"NUL would look like an extended key", OK, 0, std::nullopt},
    {"nothing read", ERR, 0, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Ordinary, CursesKey, testing::ValuesIn(OrdinaryKeys));

// Function keys run on from 59, so Fn has scan code 58 + n: F5 is 63 and F10 is 68. The run stops
// there, and F11 must not become 69.
const KeyCase ExtendedKeys[] = {
    {"Up", KEY_CODE_YES, KEY_UP, Ext(72)},
    {"Down", KEY_CODE_YES, KEY_DOWN, Ext(80)},
    {"Left", KEY_CODE_YES, KEY_LEFT, Ext(75)},
    {"Right", KEY_CODE_YES, KEY_RIGHT, Ext(77)},
    {"Home", KEY_CODE_YES, KEY_HOME, Ext(71)},
    {"End", KEY_CODE_YES, KEY_END, Ext(79)},
    {"Ins", KEY_CODE_YES, KEY_IC, Ext(82)},
    {"Del", KEY_CODE_YES, KEY_DC, Ext(83)},
    {"PgUp", KEY_CODE_YES, KEY_PPAGE, Ext(73)},
    {"PgDn", KEY_CODE_YES, KEY_NPAGE, Ext(81)},
    {"F1", KEY_CODE_YES, KEY_F(1), Ext(59)},
    {"F5", KEY_CODE_YES, KEY_F(5), Ext(63)},
    {"F10", KEY_CODE_YES, KEY_F(10), Ext(68)},
    {"F11 has no meaning", KEY_CODE_YES, KEY_F(11), std::nullopt},
    {"Find is Home", KEY_CODE_YES, KEY_FIND, Ext(71)},
    {"Select is End", KEY_CODE_YES, KEY_SELECT, Ext(79)},
    {"keypad upper left is Home", KEY_CODE_YES, KEY_A1, Ext(71)},
    {"keypad lower left is End", KEY_CODE_YES, KEY_C1, Ext(79)},
    {"keypad upper right is PgUp", KEY_CODE_YES, KEY_A3, Ext(73)},
    {"keypad lower right is PgDn", KEY_CODE_YES, KEY_C3, Ext(81)},
    {"keypad centre means nothing", KEY_CODE_YES, KEY_B2, std::nullopt},
    {"resize is not a key", KEY_CODE_YES, KEY_RESIZE, std::nullopt},
    {"mouse is not a key", KEY_CODE_YES, KEY_MOUSE, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Extended, CursesKey, testing::ValuesIn(ExtendedKeys));

// Typed characters outside ASCII become their code page 437 codes.
const KeyCase TypedUnicode[] = {
    {"e acute", OK, 0x00E9, Char(130)},
    {"C cedilla", OK, 0x00C7, Char(128)},
    {"u umlaut", OK, 0x00FC, Char(129)},
    {"sharp s", OK, 0x00DF, Char(225)},
    {"pound sign", OK, 0x00A3, Char(156)},
    {"box vertical", OK, 0x2502, Char(179)},
    {"right-pointing triangle", OK, 0x25BA, Char(16)},
    {"no-break space", OK, 0x00A0, Char(255)},
    {"euro sign has no code", OK, 0x20AC, std::nullopt},
    {"CJK character has no code", OK, 0x4E2D, std::nullopt},
    {"C1 control has no code", OK, 0x0085, std::nullopt},
};
// The expected byte is not the low byte of the code point: 0x00E9 is 233 but must arrive as 130.
INSTANTIATE_TEST_SUITE_P(Unicode, CursesKey, testing::ValuesIn(TypedUnicode));

}  // namespace
}  // namespace kdl
