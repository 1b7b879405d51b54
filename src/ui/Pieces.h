// Pieces of a text for the screen: a record's long lines are shown a piece at a time, and a
// field is cleared by writing blanks over it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/pure/TextScreen.h"

namespace kdl {

// Up to `count` characters of `text` from position `from` (counted from 0); empty beyond its end.
inline std::string_view Piece(std::string_view text, size_t from, size_t count) {
  return from >= text.size() ? std::string_view{} : text.substr(from, count);
}

// Writes `count` blanks from (row, col) in the current colours; the cursor ends after them.
inline void WriteBlanks(TextScreen& s, int row, int col, size_t count) {
  s.Locate(row, col);
  s.PutChars(std::string(count, ' '));
}

}  // namespace kdl
