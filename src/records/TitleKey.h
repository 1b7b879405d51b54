// Title keys: the keys on which a listing's titles are matched against the library. (The
// upper-casing of typed titles, search terms and range limits is in records/TitleText.h.)
#pragma once

#include <string>
#include <string_view>

#include "records/Utf8.h"  // DecodeUtf8, which gives the keys their code points

namespace kdl {

// The listing keys: what two titles must share to be taken for the same programme when a listing is
// matched against the library.
//
// The exact key trims and collapses blanks (any white space), reads typographic quotes, dashes
// and the no-break spaces as their ASCII forms, and folds case. The loose key starts from it,
// also folds accents, drops the characters that a title file cannot hold (an emoji, a sign
// that code page 437 lacks: no library title has them), reads "&" as "and", drops a trailing
// year in brackets ("(1942)"), a leading "The", "A" or "An" and a trailing ", The", ", A" or
// ", An", and then drops punctuation (ASCII's signs and the real punctuation marks; "½" and
// the other numbers, letters and signs stay). A key left empty matches nothing.
// So "Law & Order" and "LAW AND ORDER" share the loose key "law and order", "Casablanca (1942)"
// and "CASABLANCA" the key "casablanca", "The Third Man" and "THIRD MAN, THE" the key
// "third man". Keys are compared whole: "FBI" never matches "FBI: Most Wanted".
//
// Titles come in as Unicode code points: a listing's UTF-8 and the title files' code page 437
// are both decoded first, so one key serves both.
std::u32string ExactTitleKey(std::u32string_view title);
// `held` says which characters a title file can hold (as a folded, unaccented character).
using TitleFileCharacter = bool (*)(char32_t);
std::u32string LooseTitleKey(std::u32string_view title, TitleFileCharacter held);

}  // namespace kdl
