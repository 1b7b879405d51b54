// Locate title: the matching rule, the search passes through the active file into WFL, the
// record shown, continuing, keeping the record, the counter and the capacity stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/Harness.h"
#include "maintenance/SearchMatch.h"

namespace kdl::test {
namespace {

struct MatchCase {
  const char* term;  // as SearchTerm holds it: already upper-cased
  const char* title;
  const char* data;
  bool match;
};

TEST(SearchMatch, TitleAsStoredOrUpperCasedDataLine) {
  const std::vector<MatchCase> cases = {
      {"STAR", "STAR TREK", "", true},
      {"TREK", "STAR TREK", " 5120800", true},
      {"STAR TREK", "STAR TREK", "", true},
      {"STAR TREKS", "STAR TREK", "", false},               // longer than the title
      {"WARS", "STAR TREK", " 5120800", false},             // nowhere
      {"CAPTAIN", "STAR TREK", "with Captain Kirk", true},  // only in the data line, any case
      {"KIRK", "STAR TREK", "KiRk", true},
      {"5120800", "STAR TREK", " 5120800 AB121930", true},  // a showtime
      {"TREK", "Star Trek", "", false},       // a lower-case title does not match there
      {"STAR", "Star STAR", "", true},        // ... but its capitals still do
      {"TREK", "Star Trek", "a trek", true},  // ... and its data line can
      {"TAR", "Star Trek", "", false},
      {" ", "STAR TREK", "", true},  // a blank in the title
      {" ", "STARTREK", "", false},
      {" ", "STARTREK", "x y", true},     // a blank in the data line
      {"  ", "STAR TREK", "", false},     // two blanks are a run of two
      {" STAR", "STAR TREK", "", false},  // leading blanks are part of the term
      {"TREK ", "STAR TREK", "", false},
      {"TREK ", "STAR TREK ", "", true},
      {"RT", "STAR", "TIME", false},  // no match across title and data line
      {"\x81",
       "\x81"
       "BER",
       "", true},                    // bytes above 127 compared as they are
      {"\x9A", "X", "\x81", false},  // and never case-folded
      {"", "ANY", "", true},         // an empty term matches every record
      {"A", "", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SearchMatch(c.term, c.title, c.data), c.match)
        << "term '" << c.term << "' title '" << c.title << "' data '" << c.data << "'";
  }
}

}  // namespace
}  // namespace kdl::test
