// The upper-casing that a typed title, a search term and a range limit get, and that the search
// applies to the records it compares them with.
#pragma once

#include <string>
#include <string_view>

namespace kdl {

// Letters a to z become A to Z; every other character, those above 127 included, stays.
inline std::string UpperCaseInput(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

}  // namespace kdl
