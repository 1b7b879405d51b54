// Which title a programme of a listing is stored under in CURRFIL, if it is wanted at all.
//
// A programme is wanted when one of its titles meets a LIBFIL title or a --title TEXT by the
// exact title key, or failing that by the loose one (records/TitleKey.h); an empty key meets
// nothing. It is stored under the LIBFIL title exactly as the library writes it (so the schedule
// finds its notes), or else under the --title TEXT as WantedTitle makes it, so that one --title
// gives one title however the listing spells it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files/Disk.h"

namespace kdl::cli {

// True when a title file can hold the character: code page 437 has it, and it is none of the
// control codes (whose glyphs the table also gives).
bool TitleFileHolds(char32_t c);

// A --title TEXT (UTF-8) as the title it stores: without white space at either end, a to z
// upper-cased as Add does, in code page 437 ("?" for what it lacks). Throws UsageError when it
// is empty or longer than a title may be.
std::string WantedTitle(std::string_view utf8);

class TitleMatcher {
 public:
  // `wanted`: the --title TEXTs, as given.
  TitleMatcher(const std::vector<TitleRecord>& library, const std::vector<std::string>& wanted);

  // The CURRFIL title for a programme with these titles; nullopt when it is not wanted.
  // Listings repeat their titles all the time: the answers for recent ones are kept, in a cache
  // of bounded size.
  const std::optional<std::string>& Match(const std::vector<std::string>& titles);

 private:
  std::optional<std::string> Lookup(const std::vector<std::string>& titles) const;

  std::map<std::u32string, std::string> exactLibrary_, looseLibrary_;
  std::map<std::u32string, std::string> exactWanted_, looseWanted_;
  std::unordered_map<std::string, std::optional<std::string>> cache_;
  size_t cacheBytes_ = 0;
};

}  // namespace kdl::cli
