// The text rules of titles and of what the user types, said once for the screens and the
// subcommands alike:
// - the blanks around a title are not part of it: the schedule and the import compare titles
//   without them (only blanks, code 32, are trimmed);
// - titles are stored in upper case, and searches and ranges upper-case what is typed: letters
//   a to z become A to Z; every other character stays, code page 437's other letters and what
//   lies above 127 included.
// Inline: the schedule trims every title it reads, the editor upper-cases every key.
#pragma once

#include <string>
#include <string_view>

namespace kdl {

inline std::string_view TrimTrailingBlanks(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

inline std::string_view TrimBlanks(std::string_view text) {
  text = TrimTrailingBlanks(text);
  size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  return text.substr(first);
}

// One character, a byte of code page 437 or a code point of Unicode.
constexpr char UpperCaseLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char32_t UpperCaseLetter(char32_t c) {
  return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
}

inline std::string UpperCaseInput(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperCaseLetter(c);
  return out;
}

}  // namespace kdl
