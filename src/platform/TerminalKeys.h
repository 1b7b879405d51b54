// The keys of the curses backend: what curses' get_wch returns, turned into the program's keys.
// curses decodes the escape sequences, with extra bindings for the common variants of the
// editing and function keys; TranslateCursesKey alone turns its results into keys.
#pragma once

#include <optional>
#include <string>

namespace kdl {

// Turns what curses' get_wch returned (its result code and the character or KEY_ code) into
// the program's key: one character, or a zero and a scan code. Keys with no meaning to the
// program, and characters without a code page 437 code, give nothing.
std::optional<std::string> TranslateCursesKey(int result, unsigned int ch);

// Teaches curses the variant sequences its terminal description does not name. Call once
// curses runs.
void BindExtraCursesKeys();

}  // namespace kdl
