/*
 * Reads a line through LineEntry and lets SingleItem cut the one item out of it, asking again for
 * as long as SingleItem returns nothing. An empty line is a valid answer and gives an empty
 * string.
 */
#include "ui/SingleItemEntry.h"

#include "ui/LineEntry.h"

namespace kdl {

std::optional<std::string> SingleItem(std::string_view line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::string{};
  std::string_view rest = line.substr(start);
  if (rest.front() == '"') {
    size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) return std::string(rest.substr(1));
    if (rest.find_first_not_of(' ', close + 1) != std::string_view::npos) return std::nullopt;
    return std::string(rest.substr(1, close - 1));
  }
  if (rest.find(',') != std::string_view::npos) return std::nullopt;
  // The first character is not a blank, so the search finds one. Only blanks are cut at the end:
  // "ab  " gives "ab", but a tab there stays.
  return std::string(rest.substr(0, rest.find_last_not_of(' ') + 1));
}

std::string SingleItemEntry(Program& program, Platform& io, std::string_view prompt) {
  TextScreen& s = io.screen;
  for (;;) {
    s.PutChars(prompt);
    // The prompt is already written: the line entry echoes the typing right after it.
    std::optional<std::string> item = SingleItem(LineEntry(program, io, ""));
    if (item) return *item;
    s.Print("?Redo from start");
    s.NewLine();
  }
}

}  // namespace kdl
