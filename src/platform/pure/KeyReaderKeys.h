// The keys that the common forms of the terminals' sequences stand for (the key reader's table).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kdl {

// The key of a whole sequence (ESC [ ... final, ESC O x or ESC [ [ x) in its common forms, or
// nothing. Parameters other than a plain key number (modifiers, mouse coordinates) and
// intermediate bytes mean no key.
std::optional<std::string> CommonKey(std::string_view sequence);

}  // namespace kdl
