// The title keys that match a listing's titles against the library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/TitleMatcher.h"
#include "records/TitleKey.h"

namespace kdl::test {
namespace {

// Both key functions take code points, so the UTF-8 literals are decoded first. Bytes that are not
// UTF-8 would not stop a row here: DecodeUtf8 turns them into U+FFFD.
std::u32string K(const char* utf8) {
  return DecodeUtf8(utf8);
}

// The loose key as the import makes it: title files hold code page 437.
std::u32string Loose(const char* utf8) {
  return LooseTitleKey(K(utf8), cli::TitleFileHolds);
}

// Each row runs one title through both keys. "Law&Order: SVU" shows the difference: the exact key
// only lowers the case, while the loose key turns '&' into a word with blanks around it, though
// the title has none, and drops the colon.
TEST(TitleKey, KeysOfTitles) {
  struct Case {
    const char* title;
    // Case, runs of blanks and typographic forms are folded: the curly quotes, the en dash and the
    // no-break space become their ASCII forms. Accents, brackets and other punctuation stay, so
    // "Casablanca (1942)" and "Casablanca" differ here.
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
      // Punctuation goes; numbers, letters and the signs that a title file holds stay.
      {"8\u00bd", U"8\u00bd", U"8\u00bd"},
      {"\u00a1Ay, Carmela!", U"\u00a1ay, carmela!", U"ay carmela"},
      {"\u00bfQui\u00e9n?", U"\u00bfqui\u00e9n?", U"quien"},
      {"N\u00ba 1 \u00b7 Part \u00a72", U"n\u00ba 1 \u00b7 part \u00a72", U"n\u00ba 1 part 2"},
      {"\u00a35 Challenge", U"\u00a35 challenge", U"\u00a35 challenge"},
      {"Spi\u00adder", U"spi\u00adder", U"spider"},
      // What code page 437 lacks goes, where it stands.
      {"Doctor Who \U0001F680", U"doctor who \U0001F680", U"doctor who"},
      {"\U0001F3AC The Third Man", U"\U0001F3AC the third man", U"third man"},
      {"Casablanca \u2122 (1942)", U"casablanca \u2122 (1942)", U"casablanca"},
      {"Tokyo \u6771\u4eac", U"tokyo \u6771\u4eac", U"tokyo"},
      {"Live \u00a9 \u00ae \u00d7 2", U"live \u00a9 \u00ae \u00d7 2", U"live 2"},
      {"\u266a Jazz \u266a", U"\u266a jazz \u266a", U"jazz"},  // a control code's glyph
      // A key left empty: it meets nothing.
      {"?!", U"?!", U""},
      {"\u6771\u4eac\u7269\u8a9e", U"\u6771\u4eac\u7269\u8a9e", U""},
      {"", U"", U""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExactTitleKey(K(c.title)), c.exact) << c.title;
    EXPECT_EQ(Loose(c.title), c.loose) << c.title;
  }
}

TEST(TitleKey, WhichTitlesMeet) {
  // Keys are compared whole, so a title never meets a longer one that begins with it, such as
  // "FBI" and "FBI: Most Wanted".
  struct Case {
    const char* a;
    const char* b;
    bool exact;
    // Where the exact keys are equal the loose ones are too; a row with true, false would
    // contradict the table. Plain == also calls two empty keys equal, so a pair such as "?!" and
    // "" does not belong here.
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
      {"8", "8\u00bd", false, false},
      {"Doctor Who \U0001F680", "DOCTOR WHO", false, true},
      {"Doctor Who\u2122", "DOCTOR WHO", false, true},
      {"\u00a1Viva!", "VIVA", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExactTitleKey(K(c.a)) == ExactTitleKey(K(c.b)), c.exact) << c.a << " / " << c.b;
    EXPECT_EQ(Loose(c.a) == Loose(c.b), c.loose) << c.a << " / " << c.b;
  }
}

}  // namespace
}  // namespace kdl::test
