/*
 * Gets from terminal input to the program's key strings in two stages. BindExtraCursesKeys
 * registers escape sequences, so that get_wch reports each as one KEY_ code; TranslateCursesKey
 * then maps those codes and ordinary characters to key strings.
 */
#include "platform/TerminalKeys.h"

#include <curses.h>

#include "base/Tables.h"
#include "platform/Cp437.h"

namespace kdl {

namespace {

// Common variants of the sequences that terminals send for the editing and function keys, for
// those whose terminal description names only one form.
struct KeyBinding {
  const char* sequence;
  int code;
};
// KEY_B2 is bound although it translates to nothing: curses then takes the whole sequence as one
// key, instead of passing on Escape, '[' and 'E' as typed characters.
constexpr KeyBinding ExtraKeyBindings[] = {
    {"\033[A", KEY_UP},     {"\033[B", KEY_DOWN},   {"\033[C", KEY_RIGHT},   {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP},     {"\033OB", KEY_DOWN},   {"\033OC", KEY_RIGHT},   {"\033OD", KEY_LEFT},
    {"\033[H", KEY_HOME},   {"\033OH", KEY_HOME},   {"\033[1~", KEY_HOME},   {"\033[7~", KEY_HOME},
    {"\033[F", KEY_END},    {"\033OF", KEY_END},    {"\033[4~", KEY_END},    {"\033[8~", KEY_END},
    {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},    {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},
    {"\033[E", KEY_B2},     {"\033OE", KEY_B2},     {"\033[G", KEY_B2},      {"\033OM", KEY_ENTER},
    {"\033OP", KEY_F(1)},   {"\033OQ", KEY_F(2)},   {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)},  {"\033[14~", KEY_F(4)},
    {"\033[[A", KEY_F(1)},  {"\033[[B", KEY_F(2)},  {"\033[[C", KEY_F(3)},   {"\033[[D", KEY_F(4)},
    {"\033[[E", KEY_F(5)},  {"\033[15~", KEY_F(5)}, {"\033[17~", KEY_F(6)},  {"\033[18~", KEY_F(7)},
    {"\033[19~", KEY_F(8)}, {"\033[20~", KEY_F(9)}, {"\033[21~", KEY_F(10)},
};

// The braces build a string of exactly two characters; a C string starting with the zero would
// come out empty.
std::string Extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

}  // namespace

// The result code must be tested first, because the numbers overlap: 259 is KEY_UP with
// KEY_CODE_YES, but the letter U+0103 with OK.
std::optional<std::string> TranslateCursesKey(int result, unsigned int ch) {
  if (result == KEY_CODE_YES) {
    const int code = static_cast<int>(ch);
    switch (code) {
      case KEY_UP:
        return Extended(scan::Up);
      case KEY_DOWN:
        return Extended(scan::Down);
      case KEY_LEFT:
        return Extended(scan::Left);
      case KEY_RIGHT:
        return Extended(scan::Right);
      case KEY_HOME:
      case KEY_A1:
      case KEY_FIND:
        return Extended(scan::Home);
      case KEY_END:
      case KEY_C1:
      case KEY_SELECT:
      case KEY_LL:
        return Extended(scan::End);
      case KEY_PPAGE:
      case KEY_A3:
        return Extended(scan::PgUp);
      case KEY_NPAGE:
      case KEY_C3:
        return Extended(scan::PgDn);
      case KEY_IC:
        return Extended(scan::Ins);
      case KEY_DC:
        return Extended(scan::Del);
      case KEY_ENTER:
        return std::string(1, static_cast<char>(KeyReturn));
      case KEY_BACKSPACE:
        return std::string(1, static_cast<char>(KeyBackspace));
      default:
        // KEY_F(3) gives scan::F1 + 2, so the scan codes of F1 to F10 must be consecutive.
        if (code >= KEY_F(1) && code <= KEY_F(10)) return Extended(scan::F1 + code - KEY_F(1));
        return std::nullopt;  // KEY_B2, KEY_RESIZE, KEY_MOUSE and the rest mean nothing here
    }
  }
  if (result != OK) return std::nullopt;
  switch (ch) {
    case 0:
      return std::nullopt;  // would read as the start of an extended key
    case 10:
    case 13:
      return std::string(1, static_cast<char>(KeyReturn));
    case 8:
    case 127:
      return std::string(1, static_cast<char>(KeyBackspace));
    default:
      break;
  }
  // ASCII is the same in code page 437, so Escape and the other control characters left here pass
  // unchanged.
  if (ch < 128) return std::string(1, static_cast<char>(ch));
  // For example, U+00E9 (e acute) becomes the single byte 0x82.
  std::optional<unsigned char> code = UnicodeToCp437(static_cast<char32_t>(ch));
  if (!code || *code == 0) return std::nullopt;
  return std::string(1, static_cast<char>(*code));
}

void BindExtraCursesKeys() {
  for (const KeyBinding& b : ExtraKeyBindings) {
    // key_defined gives 0 only for a free sequence. A positive result is an existing binding,
    // which is kept; -1 means the sequence begins a longer bound one.
    if (key_defined(b.sequence) == 0) define_key(b.sequence, b.code);
  }
}

}  // namespace kdl
