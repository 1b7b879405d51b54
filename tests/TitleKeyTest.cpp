// The title keys that match a listing's titles against the library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/TitleKey.h"

namespace kdl::test {
namespace {

std::u32string K(const char* utf8) {
  return DecodeUtf8(utf8);
}

TEST(TitleKey, KeysOfTitles) {
  struct Case {
    const char* title;
    const char32_t* exact;
    const char32_t* loose;
  };
  const std::vector<Case> cases = {
      {"  Doctor \t Who \n", U"doctor who", U"doctor who"},
      {"Law & Order", U"law & order", U"law and order"},
      {"LAW AND ORDER", U"law and order", U"law and order"},
      {"Law&Order: SVU", U"law&order: svu", U"law and order svu"},
      {"Casablanca (1942)", U"casablanca (1942)", U"casablanca"},
      {"Casablanca [1942]", U"casablanca [1942]", U"casablanca"},
      {"Casablanca 1942", U"casablanca 1942", U"casablanca 1942"},  // no brackets: kept
      {"(1942)", U"(1942)", U"1942"},                               // a year alone stays
      {"The Third Man", U"the third man", U"third man"},
      {"THIRD MAN, THE", U"third man, the", U"third man"},
      {"A Man for All Seasons", U"a man for all seasons", U"man for all seasons"},
      {"An Affair to Remember", U"an affair to remember", U"affair to remember"},
      {"Man Hunt, A", U"man hunt, a", U"man hunt"},
      {"Theatre", U"theatre", U"theatre"},  // "The" only as a word
      {"The", U"the", U"the"},
      {"Grey\u2019s Anatomy", U"grey's anatomy", U"greys anatomy"},
      {"\u201cQuoted\u201d", U"\"quoted\"", U"quoted"},
      {"Spider\u2013Man", U"spider-man", U"spiderman"},
      {"Top\u00a0Gear", U"top gear", U"top gear"},
      {"AM\u00c9LIE", U"am\u00e9lie", U"amelie"},
      {"\u00c6on Flux", U"\u00e6on flux", U"aeon flux"},
      {"Stra\u00dfe", U"stra\u00dfe", U"strasse"},
      {"\u0141\u00f3d\u017a", U"\u0142\u00f3d\u017a", U"lodz"},
      {"M*A*S*H", U"m*a*s*h", U"mash"},
      {"FBI: Most Wanted", U"fbi: most wanted", U"fbi most wanted"},
      {"?!", U"?!", U"?!"},  // signs alone keep their key
      {"", U"", U""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExactTitleKey(K(c.title)), c.exact) << c.title;
    EXPECT_EQ(LooseTitleKey(K(c.title)), c.loose) << c.title;
  }
}

TEST(TitleKey, WhichTitlesMeet) {
  struct Case {
    const char* a;
    const char* b;
    bool exact;
    bool loose;
  };
  const std::vector<Case> cases = {
      {"Law & Order", "LAW AND ORDER", false, true},
      {"Casablanca (1942)", "CASABLANCA", false, true},
      {"The Third Man", "THIRD MAN, THE", false, true},
      {"The Third Man", "THE THIRD MAN", true, true},
      {"FBI", "FBI: Most Wanted", false, false},
      {"Star Trek", "Star Trek: The Next Generation", false, false},
      {"Grey\u2019s Anatomy", "GREY'S ANATOMY", true, true},
      {"Am\u00e9lie", "AMELIE", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExactTitleKey(K(c.a)) == ExactTitleKey(K(c.b)), c.exact) << c.a << " / " << c.b;
    EXPECT_EQ(LooseTitleKey(K(c.a)) == LooseTitleKey(K(c.b)), c.loose) << c.a << " / " << c.b;
  }
}

}  // namespace
}  // namespace kdl::test
