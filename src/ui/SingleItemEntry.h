// The single-item form of the line entry: the typed line is taken as one item, as an answer to
// a prompt that asks for one value. Blanks and tabs before the item and blanks after it are
// dropped; an item that starts with a double quote runs to the next double quote, without the
// quotes, and may hold commas and outer blanks. A comma outside quotes, or anything but blanks
// after the closing quote, makes the entry wrong: "?Redo from start" and the prompt again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Program.h"
#include "platform/Platform.h"

namespace kdl {

// The item of a typed line, or nothing when the line must be typed again. A quote that is never
// closed takes the rest of the line as it stands.
std::optional<std::string> SingleItem(std::string_view line);

// Writes the prompt at the cursor character by character (a long prompt runs on over the row
// end, and the entry starts right after it) and reads lines until one holds a single item.
// A wrong line is answered with "?Redo from start" on the row under it and the prompt again
// on the next row. The cursor ends at column 1 of the row after the entry.
std::string SingleItemEntry(Program& program, Platform& io, std::string_view prompt);

}  // namespace kdl
