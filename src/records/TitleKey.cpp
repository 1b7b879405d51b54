#include "records/TitleKey.h"

namespace kdl {
namespace {

// Typographic forms that a title may be written with, as their ASCII forms.
char32_t AsciiForm(char32_t c) {
  switch (c) {
    case U'\t':
    case U'\n':
    case U'\r':
    case U'\v':
    case U'\f':
    case 0x00A0:
    case 0x2007:
    case 0x202F:  // no-break spaces
    case 0x2000:
    case 0x2001:
    case 0x2002:
    case 0x2003:
    case 0x2004:
    case 0x2005:
    case 0x2006:
    case 0x2008:
    case 0x2009:
    case 0x200A:
    case 0x3000:
      // Collapse takes only U+0020 for a blank, and IsPunctuation covers U+2000 to U+206F, so a
      // thin space left unmapped would be dropped from the loose key and join two words.
      return U' ';
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
    case 0x00B4:
    case 0x0060:
      return U'\'';
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
    case 0x00AB:
    case 0x00BB:
      return U'"';
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
      return U'-';
    default:
      return c;
  }
}

// Simple case folding of the scripts that TV titles are written in.
char32_t FoldCase(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c < 0xC0) return c;
  // U+00D7 is a sign among the capitals; adding 32 would turn it into another sign, U+00F7.
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
  // Capitals are even here and their small letters odd, so setting the low bit folds the one and
  // keeps the other: U+0100 and U+0101 both give U+0101.
  if ((c >= 0x0100 && c <= 0x0137) || (c >= 0x014A && c <= 0x0177)) return c | 1;
  // In these runs the capitals are odd instead: U+0141 gives U+0142, which itself stays.
  if ((c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E)) return (c & 1) ? c + 1 : c;
  if (c == 0x0178) return 0x00FF;
  if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return c + 32;
  if (c >= 0x0410 && c <= 0x042F) return c + 32;
  if (c >= 0x0400 && c <= 0x040F) return c + 80;
  return c;
}

// Base letters of the lower-case Latin letters with accents; '*' marks the two-letter ones
// (handled apart) and '/' the sign that is no letter.
constexpr std::u32string_view Latin1Bases = U"aaaaaa*ceeeeiiiidnooooo/ouuuuy*y";  // U+00E0..
// Indexed by code point minus 0x100, so every position counts, capitals included. The '*' entries
// are not reached from LooseTitleKey: U+0132 and U+0152 are already folded to the small forms that
// the switch handles.
constexpr std::u32string_view LatinExtendedBases =                                // U+0100..
    U"aaaaaaccccccccdd"
    U"ddeeeeeeeeeegggg"
    U"gggghhhhiiiiiiii"
    U"ii**jjkkklllllll"
    U"lllnnnnnnnnnoooo"
    U"oo**rrrrrrssssss"
    U"ssttttttuuuuuuuu"
    U"uuuuwwyyyzzzzzzs";

void AppendWithoutAccent(std::u32string& out, char32_t c) {
  // Dropping these makes "e" followed by U+0301 give the same key as the single character U+00E9.
  if (c >= 0x0300 && c <= 0x036F) return;  // combining marks
  switch (c) {
    case 0x00DF:
      out += U"ss";
      return;
    case 0x00E6:
      out += U"ae";
      return;
    case 0x00FE:
      out += U"th";
      return;
    case 0x0133:
      out += U"ij";
      return;
    case 0x0153:
      out += U"oe";
      return;
    default:
      break;
  }
  if (c >= 0x00E0 && c <= 0x00FF && Latin1Bases[c - 0xE0] != U'/') {
    out += Latin1Bases[c - 0xE0];
  } else if (c >= 0x0100 && c <= 0x017F) {
    out += LatinExtendedBases[c - 0x100];
  } else {
    out += c;
  }
}

// ASCII's signs, and the punctuation marks of Latin-1 and of the punctuation blocks. Numbers,
// letters and signs such as "½", "ª" or "°" are no punctuation: "8½" is not "8".
bool IsPunctuation(char32_t c) {
  if (c < 0x80) {
    return !((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
             c == U' ');
  }
  switch (c) {
    case 0x00A1:  // inverted exclamation mark
    case 0x00A7:  // section sign
    case 0x00AD:  // soft hyphen
    case 0x00B6:  // pilcrow
    case 0x00B7:  // middle dot
    case 0x00BF:  // inverted question mark
      return true;
    default:
      return (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) ||
             (c >= 0xFF01 && c <= 0xFF0F);
  }
}

// Blanks trimmed at both ends and collapsed inside.
std::u32string Collapse(std::u32string_view text) {
  std::u32string out;
  bool blank = false;
  for (char32_t c : text) {
    if (c == U' ') {
      // A blank is only remembered here and written before the next character, so trailing blanks
      // never reach the result; leading ones are forgotten while it is empty.
      blank = !out.empty();
      continue;
    }
    if (blank) out += U' ';
    blank = false;
    out += c;
  }
  return out;
}

bool EndsWith(std::u32string_view text, std::u32string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool IsDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

// "casablanca (1942)" -> "casablanca"; the year alone is kept.
std::u32string_view WithoutYear(std::u32string_view t) {
  // The bracketed year takes six characters, so seven leave at least one for the title.
  if (t.size() < 7) return t;
  const std::u32string_view tail = t.substr(t.size() - 6);
  const bool brackets =
      (tail[0] == U'(' && tail[5] == U')') || (tail[0] == U'[' && tail[5] == U']');
  if (!brackets || !IsDigit(tail[1]) || !IsDigit(tail[2]) || !IsDigit(tail[3]) ||
      !IsDigit(tail[4])) {
    return t;
  }
  t.remove_suffix(6);
  while (!t.empty() && t.back() == U' ') t.remove_suffix(1);
  return t;
}

// One article at the front ("the third man") or after a comma at the end ("third man, the").
std::u32string_view WithoutArticle(std::u32string_view t) {
  for (std::u32string_view article : {U"the", U"an", U"a"}) {
    // Text must remain after the article and its blank, so "the" alone stays whole, as does
    // "theory". Only one article goes: "the a team" gives "a team".
    if (t.size() > article.size() + 1 && t.substr(0, article.size()) == article &&
        t[article.size()] == U' ') {
      return t.substr(article.size() + 1);
    }
  }
  for (std::u32string_view article : {U"the", U"an", U"a"}) {
    for (std::u32string_view comma : {U", ", U","}) {
      const std::u32string end = std::u32string(comma) + std::u32string(article);
      if (t.size() > end.size() && EndsWith(t, end)) {
        t.remove_suffix(end.size());
        while (!t.empty() && t.back() == U' ') t.remove_suffix(1);
        return t;
      }
    }
  }
  return t;
}

}  // namespace

std::u32string ExactTitleKey(std::u32string_view title) {
  std::u32string folded;
  folded.reserve(title.size());
  for (char32_t c : title) folded += FoldCase(AsciiForm(c));
  return Collapse(folded);
}

std::u32string LooseTitleKey(std::u32string_view title, TitleFileCharacter held) {
  const std::u32string exact = ExactTitleKey(title);
  std::u32string plain, base;
  for (char32_t c : exact) {
    if (c == U'&') {
      plain += U" and ";
      continue;
    }
    base.clear();
    AppendWithoutAccent(base, c);
    for (char32_t b : base) {
      if (b == U' ' || held(b)) plain += b;
    }
  }
  const std::u32string collapsed = Collapse(plain);
  std::u32string_view t = WithoutArticle(WithoutYear(collapsed));
  std::u32string letters;
  for (char32_t c : t) {
    if (!IsPunctuation(c)) letters += c;
  }
  return Collapse(letters);
}

}  // namespace kdl
