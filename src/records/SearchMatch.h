// The rule by which a title record contains a search term, shared by Locate title and by the
// search-term filter of List and Print.
#pragma once

#include <string_view>

namespace kdl {

// True when `searchTerm` (already upper-cased by UpperCaseInput, never changed here) occurs as a
// contiguous run of bytes in the title exactly as stored, or else in an upper-cased copy of the
// data line. The title is not upper-cased: titles are stored in capitals, so lower-case letters
// written into a title by another program do not match. An empty term matches every record.
bool SearchMatch(std::string_view searchTerm, std::string_view title, std::string_view data);

}  // namespace kdl
