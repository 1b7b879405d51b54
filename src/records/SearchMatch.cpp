/*
 * Tests the stored title first, so the data line is copied and upper-cased only when the title
 * misses.
 */
#include "records/SearchMatch.h"

#include <string>

#include "records/TitleText.h"

namespace kdl {

bool SearchMatch(std::string_view searchTerm, std::string_view title, std::string_view data) {
  if (title.find(searchTerm) != std::string_view::npos) return true;
  return UpperCaseInput(data).find(searchTerm) != std::string::npos;
}

}  // namespace kdl
